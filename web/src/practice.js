// Practice: a pair is given (by a teacher's link, at random, or typed), the learner predicts a
// result flag by flag, and the program's own result checks it: each wrong flag is named, with
// the step of the walk that decides it. A teacher makes the link here, and prints the pairs as
// a worksheet or an answer key. Only the page's address fragment carries an exercise: nothing
// is sent or kept anywhere.
import { stepsOf } from "./bridge.js";
import { INT_MAX, INT_MIN, element, flagList, inRange, patternField, weightOf } from "./flags.js";
import { stepBlock, walk, walksOf } from "./walk_view.js";

// What a learner may predict: its name, where the run's steps have it, and its walk.
const KINDS = {
  sum: { name: "the sum", word: (all) => all.sum.result, walk: "sum" },
  difference: { name: "the difference", word: (all) => all.difference.result, walk: "difference" },
  product: { name: "the product", word: (all) => all.product.result, walk: "product" },
  "sum-float": { name: "the sum as a float", word: (all) => all.sumReal.pattern, walk: "sumReal" },
  "difference-float": {
    name: "the difference as a float",
    word: (all) => all.differenceReal.pattern,
    walk: "differenceReal",
  },
  "product-float": {
    name: "the product as a float",
    word: (all) => all.productReal.pattern,
    walk: "productReal",
  },
};
const INTEGER = /^\s*[+-]?\d{1,10}\s*$/;

// The exercise a fragment carries: #practice=5,3;-7,12&ask=sum,product-float. Pairs that are
// not two integers in range are left out, and named.
export function exerciseOf(fragment) {
  const [pairsText = "", askText = ""] = fragment
    .replace(/^#practice=?/, "")
    .split("&ask=")
    .map((part) => decodeURIComponent(part));
  const pairs = [];
  const refused = [];
  for (const text of pairsText.split(";").filter((t) => t.trim() !== "")) {
    const numbers = text.split(",");
    const ok = numbers.length === 2 && numbers.every((n) => INTEGER.test(n));
    const pair = ok ? numbers.map(Number) : [];
    if (ok && pair.every(inRange)) pairs.push(pair);
    else refused.push(text.trim());
  }
  const ask = askText.split(",").filter((kind) => kind in KINDS);
  return { pairs, refused, ask: ask.length > 0 ? ask : Object.keys(KINDS) };
}

// A pair a learner can work by hand: small numbers, either sign.
function randomPair() {
  const one = () => Math.round((Math.random() * 2 - 1) * 2 ** (2 + Math.floor(Math.random() * 8)));
  return [one(), one()];
}

let view = null; // the practice's elements and state

function toggles(word) {
  view.flags.replaceChildren();
  view.letters = [...word];
  view.letters.forEach((letter, i) => {
    const position = i + 1;
    // Named by its position, as shown; the letter is its pressed state.
    const bit = element("span", { class: "bit", "aria-hidden": "true" }, letter);
    const wrong = element("span", { class: "sr said-wrong" });
    const button = element(
      "button",
      { type: "button", "aria-pressed": String(letter === "T"), "data-position": position },
      element("span", { class: "sr" }, `Position ${position}, ${weightOf(position)}`),
      wrong,
      element("span", { class: "pos", "aria-hidden": "true" }, String(position)),
      bit,
    );
    button.addEventListener("click", () => {
      view.letters[i] = view.letters[i] === "T" ? "F" : "T";
      bit.textContent = view.letters[i];
      button.setAttribute("aria-pressed", String(view.letters[i] === "T"));
      button.classList.remove("wrong");
      wrong.textContent = "";
    });
    view.flags.append(element("li", {}, button));
  });
}

function pairShown() {
  const [first, second] = view.pairs[view.at];
  return `${first} and ${second}`;
}

function showPair() {
  view.all = stepsOf(...view.pairs[view.at]);
  view.walks = walksOf(view.all);
  view.heading.textContent = `Pair ${view.at + 1} of ${view.pairs.length}: ${pairShown()}`;
  const had = document.activeElement;
  view.previous.disabled = view.at === 0;
  view.next.disabled = view.at === view.pairs.length - 1;
  // A pair button that disables itself hands the focus on rather than drop it to the body.
  if (had?.disabled) [view.next, view.previous].find((b) => !b.disabled)?.focus();
  showTask();
}

function showTask() {
  const { name } = KINDS[view.kind()];
  view.task.textContent = `Your prediction: ${name} of ${pairShown()}`;
  toggles("F".repeat(32));
  view.said.replaceChildren();
  view.help.replaceChildren();
  view.hints = 0;
}

function answer() {
  return KINDS[view.kind()].word(view.all);
}

function walkSteps() {
  return view.walks[KINDS[view.kind()].walk];
}

// The step that settles a position's flag: the last one that decides it.
function stepFor(position) {
  const all = walkSteps();
  for (let i = all.length - 1; i >= 0; --i) if (all[i].decides?.includes(position)) return i;
  return all.length - 1;
}

const helpHeading = () => element("h4", {}, "From the walk through the machine's steps");

function showStep(index) {
  const all = walkSteps();
  view.help.replaceChildren(helpHeading(), stepBlock(all[index], index + 1, all.length));
}

function check() {
  const right = answer();
  const wrong = [];
  view.flags.querySelectorAll("button").forEach((button, i) => {
    if (view.letters[i] === right[i]) return;
    wrong.push(i + 1);
    button.classList.add("wrong");
    button.querySelector(".said-wrong").textContent = `, wrong: should be ${right[i]}`;
  });
  const { name } = KINDS[view.kind()];
  if (wrong.length === 0) {
    view.said.replaceChildren(
      element("p", { class: "right" }, `Right: every flag of ${name} is the program's.`),
    );
    return;
  }
  const list = element("ul", {});
  for (const position of wrong) {
    const show = element(
      "button",
      { type: "button" },
      `Show the step that decides position ${position}`,
    );
    show.addEventListener("click", () => showStep(stepFor(position)));
    list.append(
      element("li", {}, `Position ${position}: should be ${right[position - 1]}. `, show),
    );
  }
  const count = wrong.length === 1 ? "One flag is" : `${wrong.length} flags are`;
  view.said.replaceChildren(element("p", { class: "wrong" }, `${count} wrong:`), list);
}

function hint() {
  const all = walkSteps();
  view.hints = Math.min(view.hints + 1, all.length);
  view.help.replaceChildren(
    helpHeading(),
    ...all.slice(0, view.hints).map((step, i) => stepBlock(step, i + 1, all.length)),
  );
}

function showMe() {
  const { name } = KINDS[view.kind()];
  view.help.replaceChildren(helpHeading(), walk(name, walkSteps()));
}

// The teacher's link, from the pairs and the results chosen.
function makeLink() {
  const pairs = view.linkPairs.value.trim();
  const ask = [...view.builder.querySelectorAll("input[type=checkbox]:checked")].map(
    (b) => b.value,
  );
  const fragment =
    `#practice=${encodeURIComponent(pairs)}` + (ask.length ? `&ask=${ask.join(",")}` : "");
  const { refused } = exerciseOf(fragment);
  view.link.value = location.href.split("#")[0] + fragment;
  view.linkSaid.textContent = refused.length
    ? `Left out, not two integers in range: ${refused.join("; ")}.`
    : "Copy this link and hand it out: it opens these pairs in this order.";
}

// What prints: the pairs with an empty grid for each result to predict, or with the answers
// and the walk's steps.
function fillSheet(withAnswers) {
  const sheet = view.sheet;
  sheet.classList.toggle("blank", !withAnswers);
  sheet.replaceChildren(
    element(
      "h2",
      {},
      withAnswers ? "Quern: the answer key" : "Quern: predict each result, flag by flag",
    ),
  );
  view.pairs.forEach((pair, i) => {
    const all = stepsOf(...pair);
    const walks = walksOf(all);
    for (const kind of view.ask) {
      const { name, word: wordOf, walk: walkName } = KINDS[kind];
      const title = `${i + 1}. ${name} of ${pair[0]} and ${pair[1]}`;
      const word = withAnswers ? wordOf(all) : " ".repeat(32);
      const mark = kind.endsWith("float") ? patternField : undefined;
      const block = element(
        "div",
        { class: "exercise" },
        element("h3", {}, title),
        flagList(word, title, mark),
      );
      if (withAnswers) {
        const list = element("ol", { class: "key-steps" });
        for (const step of walks[walkName]) {
          list.append(
            element(
              "li",
              {},
              element("strong", {}, ...step.title.map(copy)),
              ": ",
              ...step.say.map(copy),
            ),
          );
        }
        block.append(list);
      }
      sheet.append(block);
    }
  });
}

const copy = (part) => (typeof part === "string" ? part : part.cloneNode(true));

function print(withAnswers) {
  fillSheet(withAnswers);
  window.print();
}

// Practises these pairs from the first, the worksheet made of them.
function usePairs(pairs) {
  view.pairs = pairs;
  view.at = 0;
  showPair();
  fillSheet(false);
}

// Shows the practice the fragment asks for.
export function showPractice(fragment) {
  const exercise = exerciseOf(fragment);
  view.ask = exercise.ask;
  view.kinds.replaceChildren(
    element("legend", {}, "What will you predict?"),
    ...view.ask.map((kind, i) => {
      const input = element("input", {
        type: "radio",
        name: "kind",
        value: kind,
        id: `kind-${kind}`,
      });
      input.checked = i === 0;
      input.addEventListener("change", showTask);
      return element(
        "span",
        { class: "kind" },
        input,
        " ",
        element("label", { for: `kind-${kind}` }, KINDS[kind].name),
      );
    }),
  );
  view.notice.textContent = exercise.refused.length
    ? `This link's pairs ${exercise.refused.join("; ")} are not two integers in range: left out.`
    : "";
  usePairs(exercise.pairs.length > 0 ? exercise.pairs : [randomPair()]);
}

// Takes the practice's elements and wires its controls.
export function startPractice() {
  const byId = (id) => document.getElementById(id);
  view = {
    heading: byId("practice-pair"),
    notice: byId("practice-notice"),
    kinds: byId("practice-kinds"),
    task: byId("practice-task"),
    flags: byId("practice-flags"),
    said: byId("practice-said"),
    help: byId("practice-help"),
    previous: byId("practice-previous"),
    next: byId("practice-next"),
    builder: byId("practice-builder"),
    linkPairs: byId("link-pairs"),
    link: byId("link"),
    linkSaid: byId("link-said"),
    sheet: byId("print-sheet"),
    kind: () => view.kinds.querySelector("input:checked").value,
  };
  view.previous.addEventListener("click", () => {
    view.at -= 1;
    showPair();
  });
  view.next.addEventListener("click", () => {
    view.at += 1;
    showPair();
  });
  byId("practice-random").addEventListener("click", () => usePairs([randomPair()]));
  byId("practice-own").addEventListener("submit", (event) => {
    event.preventDefault();
    const numbers = ["own-first", "own-second"].map((id) => byId(id).value);
    const said = byId("own-said");
    if (!numbers.every((n) => INTEGER.test(n) && inRange(Number(n)))) {
      said.textContent = `Type two whole numbers from ${INT_MIN} to ${INT_MAX}.`;
      return;
    }
    said.textContent = "";
    usePairs([numbers.map(Number)]);
  });
  byId("practice-check").addEventListener("click", check);
  byId("practice-hint").addEventListener("click", hint);
  byId("practice-show").addEventListener("click", showMe);
  byId("make-link").addEventListener("click", makeLink);
  byId("copy-link").addEventListener("click", async () => {
    view.link.select();
    try {
      await navigator.clipboard.writeText(view.link.value);
      view.linkSaid.textContent = "The link is copied.";
    } catch {
      view.linkSaid.textContent = "Press Ctrl+C, or Cmd+C, to copy the selected link.";
    }
  });
  byId("print-sheet-button").addEventListener("click", () => print(false));
  byId("print-key-button").addEventListener("click", () => print(true));
}
