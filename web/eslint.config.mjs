// The page's script and its tools, checked with ESLint's recommended rules.
import js from "@eslint/js";

// What the page's script may use besides the language: the browser's, and emscripten's runtime,
// which shares the page's scope.
const page = {
  atob: "readonly",
  Blob: "readonly",
  DecompressionStream: "readonly",
  document: "readonly",
  globalThis: "readonly",
  location: "readonly",
  navigator: "readonly",
  window: "readonly",
  performance: "readonly",
  Response: "readonly",
  setTimeout: "readonly",
  setInterval: "readonly",
  clearInterval: "readonly",
  TextEncoder: "readonly",
  WebAssembly: "readonly",
  URL: "readonly",
  PageStore: "readonly",
  Asyncify: "readonly",
  TextDecoder: "readonly",
  UTF8ToString: "readonly",
  stackSave: "readonly",
  stackRestore: "readonly",
};
const node = {
  Buffer: "readonly",
  process: "readonly",
  console: "readonly",
  setTimeout: "readonly",
  clearTimeout: "readonly",
  URL: "readonly",
  performance: "readonly",
};

export default [
  { ignores: ["node_modules/"] },
  js.configs.recommended,
  {
    files: ["src/**/*.js"],
    languageOptions: { sourceType: "module", globals: page },
  },
  {
    // The page's file store and the calls it answers, in emscripten's runtime: a script, and a
    // library of functions emscripten takes into it.
    files: ["store/**/*.js"],
    languageOptions: {
      sourceType: "script",
      globals: {
        ...page,
        FileCalls: "readonly",
        mergeInto: "readonly",
        LibraryManager: "readonly",
        HEAPU8: "readonly",
        HEAP32: "readonly",
        HEAPU32: "readonly",
        out: "readonly",
        err: "readonly",
      },
    },
  },
  {
    // The store is where it is defined.
    files: ["store/page-store.js"],
    languageOptions: { globals: { PageStore: "off" } },
  },
  {
    files: ["tools/**/*.mjs", "tests/**/*.mjs", "eslint.config.mjs"],
    languageOptions: { sourceType: "module", globals: node },
  },
  {
    // What the tests hand to the page to run there.
    files: ["tests/**/*.mjs"],
    languageOptions: {
      globals: {
        ...page,
        getComputedStyle: "readonly",
        MutationObserver: "readonly",
        quern: "readonly",
        structuredClone: "readonly",
        // emscripten's runtime, which a test reaches into to see or break what a script cannot
        HEAPU8: "readonly",
        abort: "readonly",
      },
    },
  },
];
