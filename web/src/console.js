// The console a person types into, as a terminal shows it: what the program writes, and each
// typed line echoed when Enter ends it. One run at a time: "Run again" during a run does
// nothing. When a run ends, its report and the steps of its own arithmetic are shown.
import { bytesOf, textOf, typedBytes } from "./bytes.js";
import { PAGE_DIR, readFile, runWaiting } from "./bridge.js";
import { showSteps } from "./steps_view.js";

const REPORT = PAGE_DIR + "/Quernlog.txt";

let page = null; // the console's elements
let screenBytes = "";
let typed = ""; // typed bytes the program has not read yet
let waiting = null; // the program's read, while it waits for a line
let lastReport = new Uint8Array();
let running = false;

// What the console shows, byte for byte as a terminal would have it, and the last report.
export const screen = () => screenBytes;
export const report = () => textOf(lastReport);

function show(text) {
  // For the page's benchmark: when the first words reached the screen.
  if (screenBytes === "") performance.mark("quern-first-output");
  screenBytes += text;
  // A terminal's line break is CR LF; the page shows each as one line end.
  page.screen.append(document.createTextNode(text.replace(/\r\n/g, "\n").replace(/\r/g, "")));
  page.console.scrollTop = page.console.scrollHeight;
}

function takeTyped(most) {
  const piece = typed.slice(0, most);
  typed = typed.slice(piece.length);
  return bytesOf(piece, "a typed line");
}

function typeLine(line) {
  const bytes = typedBytes(line) + "\n";
  show(bytes);
  typed += bytes;
  if (waiting !== null) {
    const { most, resolve } = waiting;
    waiting = null;
    resolve(takeTyped(most));
  }
}

const host = {
  interactive: () => true,
  write: (bytes) => show(textOf(bytes)),
  readNow: (most) => (typed === "" ? null : takeTyped(most)),
  readLater: (most) => new Promise((resolve) => (waiting = { most, resolve })),
};

async function consoleRun() {
  page.screen.textContent = "";
  screenBytes = "";
  typed = "";
  page.after.hidden = true;
  page.steps.replaceChildren();
  page.state.textContent = "Running: type a number and press Enter.";
  page.entry.disabled = false;
  page.entry.value = "";
  page.entry.focus();
  let outcome;
  try {
    outcome = await runWaiting(PAGE_DIR, host);
  } finally {
    page.entry.disabled = true;
    lastReport = readFile(REPORT);
  }
  page.state.textContent = "Quern ended with exit status " + outcome.status + ".";
  page.report.textContent = textOf(lastReport).replace(/\r\n/g, "\n");
  showSteps(page.steps, outcome.steps);
  page.after.hidden = false;
  page.again.focus();
}

function startRun() {
  if (running) return;
  running = true;
  consoleRun().finally(() => (running = false));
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

// Takes the page's console elements and starts the first run.
export function startConsole() {
  const ids = ["console", "screen", "entry", "state", "after", "report", "download", "again"];
  page = Object.fromEntries(ids.map((id) => [id, document.getElementById(id)]));
  page.steps = document.getElementById("steps");
  page.entry.addEventListener("keydown", (event) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    const line = page.entry.value;
    page.entry.value = "";
    typeLine(line);
  });
  page.console.addEventListener("click", () => page.entry.focus());
  page.download.addEventListener("click", downloadReport);
  page.again.addEventListener("click", startRun);
  startRun();
}
