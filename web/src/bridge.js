// The bridge to the program: the WebAssembly module, its file store, and its runs. The program
// speaks to the page only through the host of the run under way (Module.quernHost):
// write(bytes); readNow(most), the bytes there are at once or null when a person has yet to
// type; readLater(most), resolving to bytes when they come (none at the end of input);
// interactive(); and ended(json), how the run went: the statement that failed, if one did, and
// the steps of its arithmetic, if it got that far. An exception in any of them is the run's
// fault: the call fails as a system's would, the run ends through its own failure path, and the
// page gives the exception as the run's outcome.
import { textOf } from "./bytes.js";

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
// module's bytes are in the page itself, deflated: they are inflated and instantiated here, so
// the runtime fetches nothing.
const Module = {
  quernHost: null,
  instantiateWasm: (imports, receive) => {
    // Compiled as it is inflated.
    WebAssembly.instantiateStreaming(inflated(embeddedWasm()), imports).then(
      ({ instance, module }) => receive(instance, module),
      lose,
    );
    return {}; // the exports come later, through receive
  },
  onRuntimeInitialized: () => {
    FS.mkdir(RUN_DIR);
    ordinaryNames(FS.lookupPath(RUN_DIR).node);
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
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
  return new Response(stream, { headers: { "content-type": "application/wasm" } });
}

// The file store keeps a folder's files as members of a plain object, where the name __proto__
// would set its prototype and hasOwnProperty would break its listing. In a script's folder every
// name is an ordinary name: its members have no prototype, and it is listed by its own names.
function ordinaryNames(folder) {
  folder.contents = Object.create(null);
  folder.node_ops = {
    ...folder.node_ops,
    readdir: (node) => [".", "..", ...Object.keys(node.contents)],
  };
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
  for (const name of fileNames(dir)) if (!files.has(name)) FS.unlink(dir + "/" + name);
  for (const [name, bytes] of files) {
    if (!sameBytes(readFile(dir + "/" + name), bytes)) FS.writeFile(dir + "/" + name, bytes);
  }
}

const sameBytes = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);

// A whole run whose input is all there, from start to end before this returns, in the folder.
// It may run while a person's run waits for a line: that run's host and folder are kept. A run
// that faults or is cut short gives back what it took, and throws why.
// Returns the exit status, the failure and the steps.
export function runAtOnce(dir, host) {
  checkNotLost();
  const before = { host: Module.quernHost, dir: FS.cwd(), taken: taken(dir, filesOf(dir)) };
  const run = hosted(host);
  Module.quernHost = run.host;
  FS.chdir(dir);
  try {
    return run.outcome(Module._quern_run());
  } catch (reason) {
    giveBack(before.taken);
    throw reason;
  } finally {
    Module.quernHost = before.host;
    FS.chdir(before.dir);
  }
}

// A whole run that may wait for a person to type. One at a time: the caller sees to that. If it
// faults or is cut short, it lets go of its files and stack; its folder stays as the run left it.
export async function runWaiting(dir, host) {
  checkNotLost();
  const before = taken(dir, null);
  const run = hosted(host);
  Module.quernHost = run.host;
  FS.chdir(dir);
  try {
    return run.outcome(await Module.ccall("quern_run", "number", [], [], { async: true }));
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

// The file store.
export function readFile(path) {
  return FS.analyzePath(path).exists ? FS.readFile(path) : new Uint8Array();
}

export function fillFolder(dir, files) {
  emptyFolder(dir);
  for (const [name, bytes] of files) FS.writeFile(dir + "/" + name, bytes);
}

function emptyFolder(dir) {
  for (const name of FS.readdir(dir)) {
    if (name === "." || name === "..") continue;
    const path = dir + "/" + name;
    if (FS.isDir(FS.lstat(path).mode)) {
      emptyFolder(path);
      FS.rmdir(path);
    } else {
      FS.unlink(path);
    }
  }
}

// The names of the folder's files, in order.
function fileNames(dir) {
  return FS.readdir(dir)
    .sort()
    .filter((name) => FS.isFile(FS.lstat(dir + "/" + name).mode));
}

// The folder's files: their bytes by name.
function filesOf(dir) {
  return new Map(fileNames(dir).map((name) => [name, FS.readFile(dir + "/" + name)]));
}

// The folder's files by name, each as a string of bytes. Any name is an ordinary member, even
// one such as __proto__: fromEntries defines each, never assigns it.
export function filesIn(dir) {
  return Object.fromEntries([...filesOf(dir)].map(([name, bytes]) => [name, textOf(bytes)]));
}
