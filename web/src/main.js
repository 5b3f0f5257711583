// The page: quern.run and quern.steps for scripts from the start, and, unless the page is
// opened as quern.html#script, a console run for a person once the program has loaded.
import { ready } from "./bridge.js";
import { report, screen, startConsole } from "./console.js";
import { run, steps } from "./interface.js";

globalThis.quern = Object.freeze({ run, steps, screen, report });

ready.then(() => {
  if (location.hash !== "#script") startConsole();
});
