// The page's own intervals, beside the platform's pacing table
// (platform/model/pacing.h), which holds the program's.

// Keys that found the input ring full are tried again after this long.
export const INPUT_RETRY_MS = 4;
// The screen reader is told the rows that changed at most this often.
export const ANNOUNCE_EVERY_MS = 1000;
// A run waits this long for the file store (IndexedDB) to open, then goes on without it.
export const FILE_STORE_WAIT_MS = 3000;
// A tone is scheduled this far ahead on the audio clock, so that its start
// and end keep the spacing the program gave them.
export const TONE_LEAD_S = 0.03;
// From a key on, for this long, each animation frame takes the program's
// output before the widget draws (a cross-origin isolated page), and the key's
// own frame waits at most ANSWER_WAIT_MS for the program to answer it.
export const ANSWER_FRAMES_MS = 1000;
export const ANSWER_WAIT_MS = 8;
