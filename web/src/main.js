// The page: quern.run and quern.steps for scripts from the start; unless the page is opened as
// quern.html#script, a console run for a person once the program has loaded, or, at
// #practice, the practice.
import { ready } from "./bridge.js";
import { report, screen, startConsole } from "./console.js";
import { run, steps } from "./interface.js";
import { showPractice, startPractice } from "./practice.js";

globalThis.quern = Object.freeze({ run, steps, screen, report });

let consoleStarted = false;

function route() {
  const practising = location.hash.startsWith("#practice");
  document.getElementById("practice").hidden = !practising;
  document.body.classList.toggle("practising", practising);
  if (practising) {
    showPractice(location.hash);
    document.getElementById("practice-title").focus();
  } else if (!consoleStarted) {
    consoleStarted = true;
    startConsole();
  }
}

ready.then(() => {
  if (location.hash === "#script") return;
  startPractice();
  window.addEventListener("hashchange", route);
  route();
});
