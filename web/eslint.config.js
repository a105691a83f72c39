// The page's JavaScript: ESLint's recommended rules, with the globals of where
// each file runs. Layout is prettier's (.prettierrc.json). Paths are from the
// repository's root (`npm run lint` runs there).
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['web/node_modules/'] },
  js.configs.recommended,
  {
    rules: { 'no-unused-vars': ['error', { caughtErrors: 'none' }] },
  },
  {
    // The page's own modules.
    files: ['web/page.js', 'web/files.mjs', 'web/offline.mjs', 'web/input_ring.mjs', 'web/console_text.mjs'],
    languageOptions: { globals: globals.browser },
  },
  {
    files: ['web/program_worker.mjs'],
    languageOptions: { globals: globals.worker },
  },
  {
    files: ['web/serve.mjs', 'web/eslint.config.js'],
    languageOptions: { globals: globals.node },
  },
  {
    files: ['web/service-worker.js'],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
  },
  {
    // Node scripts driving a browser: the functions they hand to the page run there.
    files: ['web/tests/**', 'web/bench/**'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    // An Emscripten library: its functions are copied into the module's code,
    // beside the module's own names.
    files: ['platform/web/*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        ...globals.browser,
        mergeInto: 'readonly',
        LibraryManager: 'readonly',
        Module: 'readonly',
        Asyncify: 'readonly',
        HEAPU8: 'readonly',
        HEAP16: 'readonly',
        pageWait: 'readonly', // the library's own $pageWait
      },
    },
  },
];
