// The page in a browser for the tests: QUERN_BROWSER names it (tools/browsers.mjs).
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";
import { BROWSERS } from "../tools/browsers.mjs";

export const browserName = process.env.QUERN_BROWSER || "chromium";
export const PAGE = process.env.QUERN_PAGE;
export const pageUrl = pathToFileURL(PAGE).href;
// How long a test waits for a sign that the page got there.
export const WAIT = { timeout: 20000 };

// Where a test leaves what a person looks at afterwards: screenshots and printed sheets.
export const besidePage = (name) => join(dirname(PAGE), name);

// What the program writes where it waits: its two prompts, and the end of the run.
export const PROMPT1 = "Enter the first number within integer range: ";
export const PROMPT2 = "Enter the second number within integer range: ";
export const END_TEXT = "\nProgram completed\nPress Enter to Continue.";

// Waits until the page's console ends with the given text.
export const waitForScreen = (page, ending) =>
  page.waitForFunction((ending) => quern.screen().endsWith(ending), WAIT, ending);

// Types into the focused element, key by key: \n is Enter and \b Backspace.
export async function type(page, text) {
  for (const key of text) {
    if (key === "\n") await page.keyboard.press("Enter");
    else if (key === "\b") await page.keyboard.press("Backspace");
    else await page.keyboard.type(key);
  }
}

// Waits until the page's state line says what it starts with.
export const waitForState = (page, start) =>
  page.waitForFunction(
    (start) => document.getElementById("state").textContent.startsWith(start),
    WAIT,
    start,
  );

// A browser with a context whose downloads land in a folder of their own; dark, one whose pages
// prefer a dark colour scheme (Firefox takes that as a setting, Chromium page by page).
export async function startBrowser({ dark = false } = {}) {
  const { browser, executablePath, args } = BROWSERS[browserName];
  const downloads = mkdtempSync(join(tmpdir(), "quern-downloads-"));
  const extraPrefsFirefox = dark ? { "layout.css.prefers-color-scheme.content-override": 0 } : {};
  const instance = await puppeteer.launch({
    browser,
    executablePath,
    args,
    headless: true,
    extraPrefsFirefox,
  });
  const context = await instance.createBrowserContext({
    downloadBehavior: { policy: "allow", downloadPath: downloads },
  });
  context.dark = dark && browser === "chrome";
  return {
    context,
    downloads,
    async close() {
      await instance.close();
      rmSync(downloads, { recursive: true, force: true });
    },
  };
}

// Everything the browser's console shows for a page: its messages, uncaught errors, and the
// policy's refusals, which the page itself is told of.
function watchLog(page) {
  const log = [];
  page.on("console", (message) => log.push(`${message.type()}: ${message.text()}`));
  page.on("pageerror", (error) => log.push(`uncaught: ${error.message}`));
  return log;
}

// A new page at quern.html with the given fragment, once quern's interface is there. Its
// requests and log are kept.
export async function openPage(context, { hash = "", url = pageUrl + hash } = {}) {
  const page = await context.newPage();
  const log = watchLog(page);
  const requests = [];
  // What goes over a network; a data: address is the page's own bytes.
  page.on("request", (request) => {
    if (!request.url().startsWith("data:")) requests.push(request.url());
  });
  await page.evaluateOnNewDocument(() => {
    document.addEventListener("securitypolicyviolation", (event) => {
      console.error(`refused by the policy: ${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  if (context.dark) {
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
  }
  await page.goto(url);
  await page.waitForFunction(() => globalThis.quern !== undefined, { timeout: 20000 });
  return { page, log, requests };
}

const AXE = readFileSync(new URL("../node_modules/axe-core/axe.min.js", import.meta.url), "utf8");

// What axe-core finds on the page as it stands, against WCAG 2.1 A and AA and best practice: a
// line for each rule broken, with where. It runs as the browser's tools run code, which the
// page's policy does not govern.
export async function accessibilityFaults(page) {
  await page.evaluate(AXE);
  const violations = await page.evaluate(async () => {
    const tags = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"];
    const { violations } = await globalThis.axe.run(document, {
      runOnly: { type: "tag", values: tags },
    });
    return violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  });
  return violations;
}

// What quern.<name>(...args) settles to in the page: {value} or {error, name}, and whether the
// call threw instead of returning a promise.
export function call(page, name, ...args) {
  return page.evaluate(
    (name, args) => {
      try {
        return quern[name](...args).then(
          (value) => ({ value }),
          (error) => ({ error: String(error), name: error.name }),
        );
      } catch (error) {
        return { threw: String(error) };
      }
    },
    name,
    args,
  );
}
