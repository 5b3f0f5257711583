// The page: quern.run and quern.steps for scripts from the start; unless the page is opened as
// quern.html#script, a console run for a person once the program has loaded, or, at
// #practice, the practice. If the program is lost, the page says so and offers to reload.
import { lost, ready } from "./bridge.js";
import { report, screen, startConsole, stopConsole } from "./console.js";
import { element } from "./flags.js";
import { run, steps } from "./interface.js";
import { showPractice, startPractice } from "./practice.js";

globalThis.quern = Object.freeze({ run, steps, screen, report });

let consoleStarted = false;
let wasPractising = false;

// Back from the practice, the focus goes where the console left off, not to the page's body.
function backToConsole() {
  const entry = document.getElementById("entry");
  const ended = document.getElementById("results").hidden ? "console" : "results-heading";
  (entry.disabled ? document.getElementById(ended) : entry).focus();
}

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
  } else if (wasPractising) {
    backToConsole();
  }
  wasPractising = practising;
}

ready.then(
  () => {
    if (location.hash === "#script") return;
    startPractice();
    window.addEventListener("hashchange", route);
    route();
  },
  () => {}, // said when it is lost
);

lost.then((why) => {
  stopConsole();
  const reload = element("button", { type: "button" }, "Reload the page");
  reload.addEventListener("click", () => location.reload());
  document
    .getElementById("lost")
    .append(
      element("p", {}, `Quern's program has stopped working in this page (${why}).`),
      element("p", {}, "Nothing more can run here until the page is loaded again. ", reload),
    );
});
