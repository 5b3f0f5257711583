// Measures the page: its size raw and gzipped, each part's share of it (the WebAssembly, the
// runtime, the page's script, the HTML with the guide, the CSS), and in headless Chromium and
// Firefox the time from navigation to the first prompt and of a whole 5-and-3 run through
// quern.run, beside the native program's time for the same run. Prints figures beside the
// budget; checks nothing.
//
//   node measure-page.mjs [build/web/quern.html] [build/release/quern]
//
// The defaults are taken from the repository root, wherever this is run from.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";
import { BROWSERS } from "./browsers.mjs";

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const PAGE = resolve(process.argv[2] ?? join(ROOT, "build/web/quern.html"));
const NATIVE = resolve(process.argv[3] ?? join(ROOT, "build/release/quern"));
const INPUT = "5\n3\n";
const LOADS = 10;
const RUNS = 20;
// Every wait is bounded, so a page that never prompts or a browser that never answers ends the
// measurement instead of hanging it.
const WAIT = 20_000;
const BUDGET =
  "budget: at most 55 KB gzipped, 180 KB raw, first prompt within 40 ms " +
  "(median of 10 loads in Chromium)";

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const kb = (bytes) => `${(bytes / 1000).toFixed(1)} KB`;
// As `gzip -9` sends it, which squeezes a little more than node's zlib at level 9.
function gzipped(bytes) {
  const { stdout, error, status } = spawnSync("gzip", ["-9", "-c"], {
    input: bytes,
    maxBuffer: 1 << 24,
  });
  if (error || status !== 0) throw error ?? new Error(`gzip ended with ${status}`);
  return stdout.length;
}

// The page's parts as it carries them: the elements make-page.mjs fills, found by their ids, and
// the HTML around them, the guide included.
function partsOf(html) {
  const parts = { WebAssembly: "", runtime: "", script: "", HTML: "", CSS: "" };
  const names = { wasm: "WebAssembly", runtime: "runtime", script: "script" };
  parts.HTML = html
    .replace(/(<style>)([\s\S]*?)<\/style>/, (_, tag, text) => {
      parts.CSS = text;
      return `${tag}</style>`;
    })
    .replace(/(<script[^>]* id="quern-(\w+)">)([\s\S]*?)<\/script>/g, (_, tag, id, text) => {
      parts[names[id]] = text;
      return `${tag}</script>`;
    });
  return parts;
}

function printParts(html, whole) {
  for (const [name, text] of Object.entries(partsOf(html))) {
    const raw = Buffer.from(text, "utf8");
    const sent = gzipped(raw);
    console.log(
      `  ${name.padEnd(11)} ${String(raw.length).padStart(7)} raw, ` +
        `${String(sent).padStart(6)} gzipped alone, ${((100 * sent) / whole).toFixed(1)}%`,
    );
  }
}

function within(promise, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${WAIT} ms`)), WAIT);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// Each load is a new document: about:blank between them, since going to the same page again, or
// to its #script, could otherwise keep the document that is already there.
async function load(tab, url) {
  await tab.goto("about:blank");
  await tab.goto(url, { waitUntil: "load" });
}

async function firstPrompts(tab, url) {
  const times = [];
  for (let i = 0; i < LOADS; ++i) {
    await load(tab, url);
    await tab.waitForFunction(() => performance.getEntriesByName("quern-first-output").length > 0);
    times.push(
      await tab.evaluate(() => performance.getEntriesByName("quern-first-output")[0].startTime),
    );
  }
  return times;
}

// Timed in the page, so the protocol's round trip is not counted.
async function scriptRuns(tab, url) {
  await load(tab, url + "#script");
  const once = () =>
    tab.evaluate(async (input) => {
      const start = performance.now();
      await globalThis.quern.run(input, {});
      return performance.now() - start;
    }, INPUT);
  await once(); // the first run warms up
  const times = [];
  for (let i = 0; i < RUNS; ++i) times.push(await once());
  return times;
}

async function measureIn({ name, browser: kind, executablePath, args }, url) {
  const browser = await puppeteer.launch({
    browser: kind,
    executablePath,
    headless: true,
    args,
    timeout: WAIT,
    protocolTimeout: WAIT,
  });
  try {
    const tab = await browser.newPage();
    tab.setDefaultTimeout(WAIT);
    const version = await browser.version();
    const first = await firstPrompts(tab, url);
    console.log(
      `${name} (${version}): navigation to the first prompt: median ${median(first).toFixed(1)} ` +
        `ms, min ${Math.min(...first).toFixed(1)}, max ${Math.max(...first).toFixed(1)}, ` +
        `of ${LOADS} loads`,
    );
    const runs = await scriptRuns(tab, url);
    console.log(
      `${name}: a 5-and-3 run through quern.run: median ${median(runs).toFixed(2)} ms of ${RUNS}`,
    );
  } finally {
    // A browser that will not close is killed, not waited for.
    await within(browser.close(), `closing ${name}`).catch(() =>
      browser.process()?.kill("SIGKILL"),
    );
  }
}

function nativeRuns(program) {
  // The program writes its report into the folder it runs in.
  const folder = mkdtempSync(join(tmpdir(), "quern-measure-"));
  try {
    const times = [];
    for (let i = 0; i < RUNS; ++i) {
      const start = performance.now();
      const result = spawnSync(program, [], {
        cwd: folder,
        input: INPUT,
        stdio: ["pipe", "ignore", "inherit"],
        timeout: WAIT,
      });
      times.push(performance.now() - start);
      if (result.error) throw result.error;
      if (result.status !== 0) throw new Error(`${program} ended with ${result.status}`);
    }
    return times;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

async function main() {
  const page = readFileSync(PAGE);
  const sent = gzipped(page);
  console.log(`page: ${PAGE}`);
  console.log(`size: ${page.length} bytes (${kb(page.length)}) raw`);
  console.log(`      ${sent} bytes (${kb(sent)}) gzipped (gzip -9)`);
  console.log("each part, gzipped on its own, as a share of the whole page gzipped:");
  printParts(page.toString("utf8"), sent);
  console.log(BUDGET);

  const url = pathToFileURL(PAGE).href;
  for (const browser of Object.values(BROWSERS)) {
    // One browser failing leaves the other's figures worth having.
    try {
      await measureIn(browser, url);
    } catch (error) {
      console.log(`${browser.name}: not measured: ${error.message}`);
      process.exitCode = 1;
    }
  }

  if (existsSync(NATIVE)) {
    const native = nativeRuns(NATIVE);
    console.log(
      `the native program, started for the same run: median ${median(native).toFixed(2)} ms ` +
        `of ${RUNS}`,
    );
  } else {
    console.log(`the native program: ${NATIVE} not built, not measured`);
  }
}

await main();
