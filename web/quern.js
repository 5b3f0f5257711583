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
    await showSteps();
    page.again.focus();
    return status;
  }

  // The step view: for each result block, the steps that made it, from quern.steps.
  function element(tag, attributes, ...children) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {})) node.setAttribute(name, value);
    node.append(...children);
    return node;
  }
  const weightOf = (position) => (position === 1 ? "sign" : "2^" + (32 - position));
  // In the header row, the power of two alone, so that 32 columns fit a screen.
  const powerOf = (position) => (position === 1 ? "±" : String(32 - position));

  // A table of 32 columns headed by position and weight; each row a label, 32 letters and a
  // note. mark(position) may give a cell a class and words for those who cannot see colour.
  function grid(caption, rows) {
    const head = element("thead", {},
      element("tr", {}, element("th", { scope: "col" }, "Position"),
        ...Array.from({ length: 32 }, (_, i) => element("th", { scope: "col" }, String(i + 1))),
        element("th", { scope: "col" }, "")),
      element("tr", {}, element("th", { scope: "row" }, "Weight 2^"),
        ...Array.from({ length: 32 }, (_, i) => element("td", { class: "weight", title: weightOf(i + 1) }, powerOf(i + 1))),
        element("td", {}, "")));
    const body = element("tbody", {});
    for (const row of rows) {
      const cells = [...row.word].map((letter, i) => {
        const mark = row.mark ? row.mark(i + 1, letter) : null;
        const cell = element("td", mark ? { class: mark.kind, title: mark.words } : {}, letter);
        if (mark && mark.kind === "struck") cell.replaceChildren(element("s", {}, letter));
        if (mark) cell.append(element("span", { class: "sr" }, " (" + mark.words + ")"));
        return cell;
      });
      body.append(element("tr", row.dim ? { class: "dim" } : {},
        element("th", { scope: "row" }, row.label), ...cells, element("td", { class: "note" }, row.note || "")));
    }
    return element("table", { class: "grid" }, element("caption", {}, caption), head, body);
  }

  function addPanel(title, add) {
    const rows = [
      { label: "First", word: add.operands[0] },
      { label: "Second", word: add.operands[1] },
    ];
    let path = "The signs are equal: the magnitudes go through the adder.";
    if (add.path === "cancel") path = "Opposite signs, equal magnitudes: they cancel, and the result is positive zero.";
    if (add.path === "opposite") {
      path = "Opposite signs: the magnitudes first differ at position " + add.larger +
        ", which makes the larger; the smaller is complemented from P = " + add.p +
        ", the larger one's leading one, then one is added.";
      rows.push({ label: "Complemented", word: add.complemented,
        mark: (p) => (p >= add.p ? { kind: "field", words: "complemented from P" } : null) });
      rows.push({ label: "Plus one", word: add.incremented });
    }
    if (add.carries) {
      rows.push({ label: "Carries in", word: add.carries, note: "T: a carry enters here",
        mark: (p, letter) => (letter === "T" ? { kind: "carry", words: p === 1 ? "carry out of the word" : "carry in" } : null) });
    }
    if (add.path === "opposite") {
      const excess = add.p > 2 ? add.beforeDrop.indexOf("T", 1) + 1 : 0;
      rows.push({ label: "Adder's word", word: add.beforeDrop,
        note: add.p > 2 ? "the excess bit, struck, is dropped" : "the excess bit left as the carry out",
        mark: (p) => (p === excess ? { kind: "struck", words: "excess bit dropped" } : null) });
    }
    rows.push({ label: "Result", word: add.result, note: add.messages.join(" ") });
    return [element("p", {}, path), grid(title, rows)];
  }

  function productPanel(product) {
    const rows = [
      { label: "Multiplicand", word: product.operands[0] },
      { label: "Multiplier", word: product.operands[1] },
    ];
    for (const step of product.steps) {
      const empty = !step.partial.slice(1).includes("T");
      rows.push({ label: "Step " + weightOf(step.position), word: step.partial, dim: empty,
        note: (empty ? "adds nothing" : "shifted " + (32 - step.position) + (step.position === 31 ? " place" : " places")) +
          (step.overflowed ? "; left the word: message printed" : "") });
    }
    rows.push({ label: "Product", word: product.result, note: product.messages.length + " messages" });
    return [grid("Shift and add, one row per multiplier position", rows)];
  }

  function realPanel(real, word) {
    const lead = real.leadingOne;
    const text = lead === null
      ? "Zero: every flag but the sign is F."
      : "The leading one stands at position " + lead + ", weight 2^" + (32 - lead) +
        "; the exponent is " + (32 - lead) + " + 127 = " + (159 - lead) + ", " + real.exponent +
        (real.dropped ? "; the truncation drops " + real.dropped : "; nothing is dropped") + ".";
    const field = (p) => (p === 1 ? { kind: "sign", words: "sign" } : p <= 9 ? { kind: "exponent", words: "exponent" } : { kind: "fraction", words: "fraction" });
    const dropped = (p) => (lead !== null && p >= lead + 24 ? { kind: "struck", words: "dropped by the truncation" } : null);
    return [element("p", {}, text), grid("As a real: " + real.value, [
      { label: "Value", word, mark: dropped, note: real.dropped ? "struck: the bits the fraction cannot keep" : "" },
      { label: "Pattern", word: real.pattern, mark: field, note: "sign, exponent, fraction" }])];
  }

  function showSteps() {
    const words = [...screenBytes.matchAll(/BinaryNumber1is:((?: [TF]){32})/g)].map((m) => m[1].replace(/ /g, ""));
    page.steps.replaceChildren();
    if (words.length < 2) return;
    const [first, second] = words.map((w) => {
      const magnitude = parseInt(w.slice(1).replace(/T/g, "1").replace(/F/g, "0"), 2);
      return w[0] === "T" ? (magnitude === 0 ? -2147483648 : -magnitude) : magnitude;
    });
    return steps(first, second).then((all) => {
      const blocks = [
        ["Sum", () => [...addPanel("The sum", all.sum), ...realPanel(all.sumReal, all.sum.result)]],
        ["Difference", () => [element("p", {}, "The difference is a sum: the second word with its sign flag inverted."),
          ...addPanel("The difference", all.difference), ...realPanel(all.differenceReal, all.difference.result)]],
        ["Product", () => [...productPanel(all.product), ...realPanel(all.productReal, all.product.result)]],
      ];
      for (const [name, make] of blocks) {
        const details = element("details", { class: "steps" }, element("summary", {}, "Show the steps: " + name));
        details.append(...make());
        page.steps.append(details);
      }
    });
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
    for (const id of ["console", "screen", "entry", "state", "after", "report", "download", "again", "steps"]) {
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
