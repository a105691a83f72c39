// The module's imports (declared in page.h): each hands over to the page object
// the module was created with (Module.page, see web/program_worker.mjs).
mergeInto(LibraryManager.library, {
  web_write: function (bytes, length) {
    Module.page.write(HEAPU8.slice(bytes, bytes + length));
  },
  web_take_input: function (buffer, capacity) {
    const key = Module.page.takeInput(capacity);
    if (key === null) return 0;
    if (typeof key === 'number') return key;
    HEAPU8.set(key, buffer);
    return key.length;
  },
  // The imports that wait. Built with Asyncify (the build for any page,
  // cmake/program_executable.cmake), a wait is a turn of the worker, which the
  // module sleeps through until `turn` calls back with its result; built
  // without, the worker blocks in `blocking`.
  $pageWait: function (blocking, turn) {
    return typeof Asyncify === 'undefined' ? blocking() : Asyncify.handleSleep(turn);
  },
  web_yield__deps: ['$pageWait'],
  web_yield: function () {
    return pageWait(
      () => {},
      (wakeUp) => Module.page.yieldTurn(wakeUp),
    );
  },
  web_wait__deps: ['$pageWait'],
  web_wait: function (milliseconds) {
    return pageWait(
      () => (Module.page.waitBlocking(milliseconds) ? 1 : 0),
      (wakeUp) => Module.page.wait(milliseconds, (arrived) => wakeUp(arrived ? 1 : 0)),
    );
  },
  web_sleep__deps: ['$pageWait'],
  web_sleep: function (milliseconds) {
    return pageWait(
      () => Module.page.sleepBlocking(milliseconds),
      (wakeUp) => setTimeout(wakeUp, milliseconds),
    );
  },
  web_now_ms: function () {
    return performance.now();
  },
  web_tone: function (hertz) {
    Module.page.tone(hertz);
  },
  web_graphics_open: function () {
    return Module.page.openGraphics() ? 1 : 0;
  },
  web_graphics_close: function () {
    Module.page.closeGraphics();
  },
  web_graphics_show: function (rgba, rects, count) {
    Module.page.showFrame(HEAPU8.subarray(rgba, rgba + 640 * 480 * 4), new Int32Array(HEAPU8.buffer, rects, count * 4));
  },
  web_graphics_text: function (text, length) {
    Module.page.graphicsText(HEAPU8.slice(text, text + length));
  },
  web_read_pointer: function (x, y, held, pressed, pressX, pressY, inside) {
    const p = Module.page.readPointer();
    HEAP16[x >> 1] = p.x;
    HEAP16[y >> 1] = p.y;
    HEAPU8[held] = p.held;
    HEAPU8[pressed] = p.pressed;
    HEAP16[pressX >> 1] = p.pressX;
    HEAP16[pressY >> 1] = p.pressY;
    HEAPU8[inside] = p.inside ? 1 : 0;
    return p.changed ? 1 : 0;
  },
  web_file_finished: function (name, length) {
    Module.page.fileFinished(new TextDecoder().decode(HEAPU8.subarray(name, name + length)));
  },
  web_program_ended: function (code) {
    Module.page.programEnded(code);
  },
});
