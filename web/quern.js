// Quern's page: the console a person types into, the page's file store where the program keeps
// its report, and quern.run for scripts and pages that embed Quern. The program itself is the
// WebAssembly that follows this script; it speaks to the page only through Module.quernHost:
// write(bytes), read(most) resolving to bytes (none at the end of input), and interactive().
"use strict";

// The page's own folder, where a person's runs keep ZEMTI.VRX and Quernlog.txt, and the folder
// a script's run gets, holding exactly the files it gives.
const PAGE_DIR = "/page";
const RUN_DIR = "/run";

var Module = {
  quernHost: null,
  onRuntimeInitialized: () => quern.started(),
};

const quern = (() => {
  let markReady;
  const ready = new Promise((resolve) => (markReady = resolve));
  let queue = Promise.resolve(); // the program runs one run at a time

  // Bytes travel as strings of one character per byte, or as Uint8Array.
  function bytesOf(data) {
    if (data instanceof Uint8Array) return data;
    const text = String(data ?? "");
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
    return bytes;
  }
  function textOf(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return text;
  }
  function joined(pieces) {
    const all = new Uint8Array(pieces.reduce((n, piece) => n + piece.length, 0));
    let at = 0;
    for (const piece of pieces) {
      all.set(piece, at);
      at += piece.length;
    }
    return all;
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
  function filesIn(dir) {
    const files = {};
    for (const name of FS.readdir(dir).sort()) {
      const path = dir + "/" + name;
      if (FS.isFile(FS.lstat(path).mode)) files[name] = textOf(FS.readFile(path));
    }
    return files;
  }

  // Runs the task when the runs before it have ended: the program runs one run at a time.
  function inTurn(task) {
    const job = queue.then(async () => {
      await ready;
      return task();
    });
    queue = job.catch(() => {});
    return job;
  }

  // One whole run in the folder, its streams given by the host; resolves to the exit status.
  async function runIn(dir, host) {
    FS.chdir(dir);
    Module.quernHost = host;
    try {
      return await Module.ccall("quern_run", "number", [], [], { async: true });
    } finally {
      Module.quernHost = null;
    }
  }

  // The script interface: input as redirected standard input, in a folder holding exactly the
  // files given (else the page's own folder). Resolves to what the native program gives.
  function run(input, files) {
    const given = bytesOf(input);
    return inTurn(async () => {
      const dir = files == null ? PAGE_DIR : RUN_DIR;
      if (files != null) {
        emptyFolder(RUN_DIR);
        for (const [name, data] of Object.entries(files)) {
          FS.writeFile(RUN_DIR + "/" + name, bytesOf(data));
        }
      }
      const output = [];
      let at = 0;
      const status = await runIn(dir, {
        interactive: () => false,
        write: (bytes) => output.push(bytes),
        read: async (most) => {
          const piece = given.slice(at, at + most);
          at += piece.length;
          return piece;
        },
      });
      return { console: textOf(joined(output)), files: filesIn(dir), status };
    });
  }

  // The steps of a pair's arithmetic, as ADD, MULTIPLY and RNCONVERSION make them.
  function steps(first, second) {
    const inRange = (n) => Number.isInteger(n) && n >= -2147483648 && n <= 2147483647;
    if (!inRange(first) || !inRange(second)) {
      return Promise.reject(new RangeError("two integers from -2147483648 to 2147483647"));
    }
    // A run waiting for a person may be paused: a call that never waits can still be made.
    return ready.then(() =>
      JSON.parse(Module.ccall("quern_steps", "string", ["number", "number"], [first, second])));
  }

  // The console a person types into, as a terminal shows it: what the program writes, and each
  // typed line echoed when Enter ends it.
  const page = {};
  let screenBytes = "";
  let typed = ""; // typed lines the program has not read yet
  let waiting = null; // the program's read, while it waits for a line
  let lastReport = new Uint8Array();

  function show(text) {
    // For the page's benchmark: when the first words reached the screen.
    if (screenBytes === "") performance.mark("quern-first-output");
    screenBytes += text;
    // A terminal's line break is CR LF; the page shows each as one line end.
    page.screen.append(document.createTextNode(text.replace(/\r\n/g, "\n").replace(/\r/g, "")));
    page.console.scrollTop = page.console.scrollHeight;
  }
  function feed() {
    if (waiting === null || typed === "") return;
    const { most, resolve } = waiting;
    waiting = null;
    const piece = typed.slice(0, most);
    typed = typed.slice(most);
    resolve(bytesOf(piece));
  }
  function typeLine(line) {
    const bytes = textOf(new TextEncoder().encode(line)) + "\n";
    show(bytes);
    typed += bytes;
    feed();
  }

  const consoleHost = {
    interactive: () => true,
    write: (bytes) => show(textOf(bytes)),
    read: (most) =>
      new Promise((resolve) => {
        waiting = { most, resolve };
        feed();
      }),
  };

  async function startConsoleRun() {
    page.screen.textContent = "";
    screenBytes = "";
    typed = "";
    page.after.hidden = true;
    page.state.textContent = "Running: type a number and press Enter.";
    page.entry.disabled = false;
    page.entry.value = "";
    page.entry.focus();
    const report = PAGE_DIR + "/Quernlog.txt";
    const status = await inTurn(async () => {
      const ended = await runIn(PAGE_DIR, consoleHost);
      lastReport = FS.analyzePath(report).exists ? FS.readFile(report) : new Uint8Array();
      return ended;
    });
    page.entry.disabled = true;
    page.state.textContent = "Quern ended with exit status " + status + ".";
    page.report.textContent = textOf(lastReport).replace(/\r\n/g, "\n");
    page.after.hidden = false;
    page.again.focus();
    return status;
  }

  function downloadReport() {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([lastReport], { type: "text/plain" }));
    link.download = "Quernlog.txt";
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  function started() {
    FS.mkdir(RUN_DIR);
    markReady();
    if (location.hash === "#script") return; // a page for scripts alone: no console run
    for (const id of ["console", "screen", "entry", "state", "after", "report", "download", "again"]) {
      page[id] = document.getElementById(id);
    }
    page.entry.addEventListener("keydown", (event) => {
      if (event.key !== "Enter") return;
      event.preventDefault();
      const line = page.entry.value;
      page.entry.value = "";
      typeLine(line);
    });
    page.console.addEventListener("click", () => page.entry.focus());
    page.download.addEventListener("click", downloadReport);
    page.again.addEventListener("click", () => startConsoleRun());
    startConsoleRun();
  }

  return {
    run,
    steps,
    started,
    // What the console shows, byte for byte as a terminal would have it, and the last report.
    screen: () => screenBytes,
    report: () => textOf(lastReport),
  };
})();
window.quern = quern;
