// The bridge to the program: the WebAssembly module, the page's file store (PageStore, in
// emscripten's runtime: web/store/), and its runs. The program speaks to the page only
// through the host of the run under way (Module.quernHost):
// write(bytes); readNow(most), the bytes there are at once or null when a person has yet to
// type; readLater(most), resolving to bytes when they come (none at the end of input);
// interactive(); and ended(json), how the run went: the statement that failed, if one did, and
// the steps of its arithmetic, if it got that far. An exception in any of them is the run's
// fault: the call fails as a system's would, the run ends through its own failure path, and the
// page gives the exception as the run's outcome.
import { textOf } from "./bytes.js";
import errorTexts from "../../run/ZEMTI.VRX";

// The page's own folder, where a person's runs keep ZEMTI.VRX and Quernlog.txt, and the folder
// a script's run gets, holding exactly the files it gives.
export const PAGE_DIR = "/page";
export const RUN_DIR = "/run";

let markReady, failReady, markLost;
// Once the program is there to run; refused if it is lost before that.
export const ready = new Promise((resolve, reject) => ([markReady, failReady] = [resolve, reject]));
// Why the program was lost, once it is: it could not be loaded, or emscripten's runtime gave it
// up (an abort). Nothing runs after that until the page is loaded again.
export const lost = new Promise((resolve) => (markLost = resolve));
let lostWhy = null;
const lostError = () => new Error(`Quern's program was lost (${lostWhy}): reload the page`);

function lose(why) {
  if (lostWhy !== null) return;
  lostWhy = String(why);
  failReady(lostError());
  markLost(lostWhy);
}

function checkNotLost() {
  if (lostWhy !== null) throw lostError();
}

// emscripten's runtime, in the script after this one, takes its settings from Module. The
// module's bytes are in the page itself, deflated, last of all (where they part no text that
// compresses well from the rest): once the page is read, they are inflated and instantiated
// here, so the runtime fetches nothing.
const Module = {
  quernHost: null,
  instantiateWasm: (imports, receive) => {
    const instantiate = () =>
      // Compiled as it is inflated.
      WebAssembly.instantiateStreaming(inflated(embeddedWasm()), imports).then(
        ({ instance, module }) => receive(instance, module),
        lose,
      );
    if (document.readyState !== "loading") instantiate();
    else document.addEventListener("DOMContentLoaded", instantiate, { once: true });
    return {}; // the exports come later, through receive
  },
  onRuntimeInitialized: () => {
    PageStore.makeFolder(PAGE_DIR);
    PageStore.makeFolder(RUN_DIR);
    PageStore.writeFile(`${PAGE_DIR}/ZEMTI.VRX`, new TextEncoder().encode(errorTexts));
    markReady();
  },
  onAbort: lose,
};
globalThis.Module = Module;

function embeddedWasm() {
  const text = atob(document.getElementById("quern-wasm").textContent.trim());
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

function inflated(bytes) {
  // Read from a Response, not a Blob: a Blob's stream is read in tasks that wait behind the
  // page's first rendering.
  const stream = new Response(bytes).body.pipeThrough(new DecompressionStream("deflate-raw"));
  return new Response(stream, { headers: { "content-type": "application/wasm" } });
}

// The host of one run, and its outcome: what the run tells of itself when it ends, or the first
// fault the host was told of.
function hosted(host) {
  const told = { failure: null, steps: null };
  let fault = null;
  return {
    host: {
      ...host,
      ended: (json) => Object.assign(told, JSON.parse(json)),
      fault: (reason) => (fault ??= { reason }),
    },
    outcome(status) {
      if (fault !== null) throw fault.reason;
      return { status, ...told };
    },
  };
}

// What a run takes, to be given back if it fails with a fault, its files part written, or if
// it is cut short: a trap, or an exception that passes through the WebAssembly, ends it where
// it stands, its files open and held, its stack in use.
function taken(dir, files) {
  return { stack: stackSave(), openFiles: Module._quern_open_files(), dir, files };
}

function giveBack({ stack, openFiles, dir, files }) {
  if (lostWhy !== null) return;
  Module._quern_close_since(openFiles);
  stackRestore(stack);
  if (files) putBack(dir, files);
}

// Puts the folder's files back as they were, where a run changed them. A file that a
// person's waiting run holds is unchanged, and left alone.
function putBack(dir, files) {
  for (const name of PageStore.files(dir).keys())
    if (!files.has(name)) PageStore.remove(`${dir}/${name}`);
  for (const [name, bytes] of files) {
    const path = `${dir}/${name}`;
    if (!sameBytes(readFile(path), bytes)) PageStore.writeFile(path, bytes);
  }
}

const sameBytes = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);

// A whole run whose input is all there, from start to end before this returns, in the folder.
// It may run while a person's run waits for a line: that run's host and folder are kept. A run
// that faults or is cut short gives back what it took, and throws why.
// Returns the exit status, the failure and the steps.
export function runAtOnce(dir, host) {
  checkNotLost();
  const before = {
    host: Module.quernHost,
    dir: PageStore.cwd(),
    taken: taken(dir, PageStore.files(dir)),
  };
  const run = hosted(host);
  Module.quernHost = run.host;
  PageStore.chdir(dir);
  try {
    return run.outcome(Module._quern_run());
  } catch (reason) {
    giveBack(before.taken);
    throw reason;
  } finally {
    Module.quernHost = before.host;
    PageStore.chdir(before.dir);
  }
}

// A whole run that may wait for a person to type. One at a time: the caller sees to that. If it
// faults or is cut short, it lets go of its files and stack; its folder stays as the run left it.
export async function runWaiting(dir, host) {
  checkNotLost();
  const before = taken(dir, null);
  const run = hosted(host);
  Module.quernHost = run.host;
  PageStore.chdir(dir);
  try {
    const status = Module._quern_run();
    // Where the run waits for a line, asyncify has unwound it and the call has returned at
    // once: its status comes when the run, rewound, ends.
    return run.outcome(Asyncify.currData ? await Asyncify.whenDone() : status);
  } catch (reason) {
    giveBack(before);
    throw reason;
  } finally {
    Module.quernHost = null;
  }
}

// The steps of a pair's arithmetic, made by the code that makes a run's. It never waits, so it
// may be called at any moment.
export function stepsOf(first, second) {
  checkNotLost();
  return JSON.parse(UTF8ToString(Module._quern_steps(first, second)));
}

// The file store. Any name is an ordinary name there, even one such as __proto__.
export function readFile(path) {
  return PageStore.readFile(path) ?? new Uint8Array();
}

export function fillFolder(dir, files) {
  PageStore.empty(dir);
  for (const [name, bytes] of files) PageStore.writeFile(`${dir}/${name}`, bytes);
}

// The folder's files by name, each as a string of bytes. Any name is an ordinary member, even
// one such as __proto__: fromEntries defines each, never assigns it.
export function filesIn(dir) {
  return Object.fromEntries(
    [...PageStore.files(dir)].map(([name, bytes]) => [name, textOf(bytes)]),
  );
}
