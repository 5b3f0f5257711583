// The browsers the page is tested and measured in: Debian's Chromium and Firefox ESR, both
// driven by puppeteer-core, Chromium through its DevTools protocol, Firefox through WebDriver
// BiDi. One runner for both, so each test is written once.
export const BROWSERS = {
  chromium: {
    name: "Chromium",
    browser: "chrome",
    executablePath: "/usr/bin/chromium",
    // Nothing of the browser's own beside the page: the machine's network is closed, and each
    // background connection would fail in the log and take time while the page is timed.
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  },
  firefox: {
    name: "Firefox ESR",
    browser: "firefox",
    executablePath: "/usr/bin/firefox-esr",
    args: [],
  },
};
