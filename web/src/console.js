// The console a person types into, as a terminal shows it: what the program writes, and each
// typed line echoed when Enter ends it. Each turn of the program's output comes as a new
// element, so a screen reader hears only what is new. One run at a time: "Run again" during a
// run does nothing. When a run ends, its results stay until the person starts another.
import { bytesOf, textOf, typedBytes } from "./bytes.js";
import { PAGE_DIR, readFile, runWaiting } from "./bridge.js";
import { element } from "./flags.js";
import { showResults } from "./results_view.js";
import { showWalks } from "./walk_view.js";

const REPORT = PAGE_DIR + "/Quernlog.txt";
// What the program waits for, told by the text it wrote last: its own prompts and its end.
const WAITS = [
  ["Enter the first number within integer range: ", "first"],
  ["Enter the second number within integer range: ", "second"],
  ["Press Enter to Continue.", "end"],
];
const STATES = {
  first: "Waiting for the first number: type a whole number and press Enter.",
  second: "Waiting for the second number: type a whole number and press Enter.",
  end: "The run is over: press Enter, as at a terminal, to see the results.",
};

let page = null; // the console's elements
let screenBytes = "";
let turn = ""; // what the program wrote since it last read
let typed = ""; // typed bytes the program has not read yet
let waiting = null; // the program's read, while it waits for a line
let waitingFor = null; // the prompt the person answers
let entries = []; // the lines typed, each with the prompt it answers
let skipped = null; // the prompt an empty line was typed at, which the program skips
// The report of the person's last run, taken at each of its reads. A script's run in the page's
// folder comes only while this run waits to read, and by its last read, the pause, it has closed
// the report: what is taken then is the report as this run left it, whatever scripts do later.
let lastReport = new Uint8Array();
let running = false;

// What the console shows, byte for byte as a terminal would have it, and the last report.
export const screen = () => screenBytes;
export const report = () => textOf(lastReport);

// A terminal's line break is CR LF; the page shows each as one line end.
const shown = (text) => text.replace(/\r\n/g, "\n").replace(/\r/g, "");

const whole = (text) => element("span", { class: "whole" }, text);

// A line as wrapping may break it: a record of flags only after its label and between bytes of
// flags, each flag kept with its blank; its text stays the program's.
function wrappable(line) {
  const record = /^(.*?)((?: [TF]){32})$/.exec(line);
  if (!record) return [line];
  const groups = record[2].match(/(?: [TF]){8}/g);
  return [whole(record[1]), ...groups.flatMap((group) => [element("wbr", {}), whole(group)])];
}

// A turn of the program's output: a new block of its own, so that a screen reader hears only
// what is new.
function appendTurn(text) {
  const lines = shown(text).split("\n");
  const parts = lines.flatMap((line, i) => [...(i ? ["\n"] : []), ...wrappable(line)]);
  page.screen.append(element("div", { class: "turn" }, ...parts));
  page.console.scrollTop = page.console.scrollHeight;
}

// What the person typed, after the prompt it answers, as a terminal shows it. The entry field
// has said it already: a screen reader is not told again.
function echo(line) {
  page.screen.lastElementChild?.append(
    element("span", { class: "typed", "aria-hidden": "true" }, line),
  );
}

function write(text) {
  // For the page's benchmark: when the first words reached the screen.
  if (screenBytes === "") performance.mark("quern-first-output");
  screenBytes += text;
  turn += text;
}

// The program reads: what it wrote since its last read is one turn, and the state says what
// it waits for.
function endTurn() {
  if (turn !== "") appendTurn(turn);
  const wait = WAITS.find(([text]) => turn.endsWith(text));
  turn = "";
  waitingFor = wait ? wait[1] : waitingFor;
  const note = skipped === waitingFor ? "An empty line is skipped, as at a terminal. " : "";
  if (waitingFor) page.state.textContent = note + STATES[waitingFor];
}

function takeTyped(most) {
  const piece = typed.slice(0, most);
  typed = typed.slice(piece.length);
  return bytesOf(piece, "a typed line");
}

function typeLine(line) {
  const bytes = typedBytes(line);
  const entry = { text: line, bytes, prompt: waitingFor };
  skipped = line.trim() === "" && waitingFor !== "end" ? waitingFor : null;
  entries.push(entry);
  screenBytes += bytes + "\n";
  echo(line);
  typed += bytes + "\n";
  if (waiting !== null) {
    const { most, resolve } = waiting;
    waiting = null;
    resolve(takeTyped(most));
  }
}

const host = {
  interactive: () => true,
  write: (bytes) => write(textOf(bytes)),
  readNow: (most) => {
    endTurn();
    lastReport = readFile(REPORT);
    return typed === "" ? null : takeTyped(most);
  },
  readLater: (most) => new Promise((resolve) => (waiting = { most, resolve })),
};

const MEANINGS = {
  0: "the run went through",
  4: "the run stopped at an error, explained below",
};

async function consoleRun() {
  page.screen.textContent = "";
  screenBytes = "";
  turn = "";
  typed = "";
  waitingFor = null;
  entries = [];
  skipped = null;
  page.state.textContent = "Starting Quern.";
  page.entry.disabled = false;
  page.entry.value = "";
  // The focus moves before the results go, and they go a moment later, so that a screen
  // reader follows the focus to the entry rather than losing it with them.
  page.entry.focus();
  setTimeout(() => (page.results.hidden = true), 0);
  const outcome = await runWaiting(PAGE_DIR, host).catch((reason) => ({ reason }));
  endTurn();
  page.entry.disabled = true;
  if ("reason" in outcome) {
    page.state.textContent = `The run stopped: ${outcome.reason}.`;
    return;
  }
  const meaning = MEANINGS[outcome.status] ?? "an exit status Quern does not give";
  page.state.textContent = `Finished with exit status ${outcome.status}: ${meaning}.`;
  page.report.textContent = shown(textOf(lastReport));
  showResults(page, outcome, entries);
  showWalks(page.steps, outcome.steps);
  page.results.hidden = false;
  // The results take the focus, so that no stray key starts another run.
  page.resultsHeading.focus();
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

// When the program is lost: the run waits for nothing more, and the console takes no entry.
export function stopConsole() {
  if (page === null) return;
  page.entry.disabled = true;
  page.state.textContent = "Quern's program was lost: reload the page to start again.";
}

// Takes the page's console elements and starts the first run.
export function startConsole() {
  const ids = ["console", "screen", "entry", "state", "results", "explain", "words", "report"];
  page = Object.fromEntries(ids.map((id) => [id, document.getElementById(id)]));
  page.steps = document.getElementById("steps");
  page.resultsHeading = document.getElementById("results-heading");
  page.entry.addEventListener("keydown", (event) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    const line = page.entry.value;
    page.entry.value = "";
    typeLine(line);
  });
  page.console.addEventListener("click", () => {
    if (!page.entry.disabled) page.entry.focus();
  });
  // A phone shows the console's lines wrapped, rather than a third of each.
  const wrap = document.getElementById("wrap");
  const narrow = window.matchMedia("(max-width: 48rem)");
  const wrapped = () => page.console.classList.toggle("wrapped", wrap.checked);
  const byWidth = () => {
    wrap.checked = narrow.matches;
    wrapped();
  };
  byWidth();
  narrow.addEventListener("change", byWidth);
  wrap.addEventListener("change", wrapped);
  document.getElementById("download").addEventListener("click", downloadReport);
  document.getElementById("again").addEventListener("click", startRun);
  startRun();
}
