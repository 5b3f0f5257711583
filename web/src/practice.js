// Practice: a pair is given (by a teacher's link, at random, or typed), the learner predicts a
// result flag by flag, and the program's own result checks it: first how many flags are wrong
// and where, then, if asked, which, each with the step of the walk that decides it. A teacher
// makes the link here, and prints pairs as a worksheet or an answer key. Only the page's address
// fragment carries an exercise: nothing is sent or kept anywhere.
import { stepsOf } from "./bridge.js";
import { INT_MAX, INT_MIN, element, flagList, inRange, weightOf } from "./flags.js";
import { fillSheet } from "./sheet.js";
import { TODAY_KINDS, todayChoices, todayWalksOf } from "./today_view.js";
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
// The program's own results are asked for unless a link names others; beside them, today's.
const OWN = Object.keys(KINDS);
Object.assign(KINDS, TODAY_KINDS);
const allWalks = (all) => ({ ...walksOf(all), ...todayWalksOf(all) });
const INTEGER = /^\s*[+-]?\d{1,10}\s*$/;
// A class works through a handful of pairs: a link's pairs past this many are left out.
const MOST_PAIRS = 100;

// The parts of a word a mistake is told in, by the positions each holds.
const PARTS = [
  ["the sign", 1, 1],
  ["the magnitude", 2, 32],
];
const FLOAT_PARTS = [
  ["the sign", 1, 1],
  ["the exponent", 2, 9],
  ["the fraction", 10, 32],
];

// Decodes a fragment's percent-escapes, keeping as typed any that do not make text.
const decoded = (text) =>
  text.replace(/(%[\dA-Fa-f]{2})+/g, (run) => {
    try {
      return decodeURIComponent(run);
    } catch {
      return run;
    }
  });

// A few of many things named, and how many more.
const named = (all) =>
  all.length > 10 ? `${all.slice(0, 10).join("; ")} and ${all.length - 10} more` : all.join("; ");

// The pairs typed as "5,3; -7,12": those that are two integers in range, at most MOST_PAIRS of
// them, and what was left out, said.
function pairsOf(text) {
  const pairs = [];
  const refused = [];
  for (const piece of text.split(";")) {
    if (piece.trim() === "") continue;
    const numbers = piece.split(",");
    if (numbers.length === 2 && numbers.every((n) => INTEGER.test(n) && inRange(Number(n)))) {
      pairs.push(numbers.map(Number));
    } else refused.push(piece.trim());
  }
  const said = refused.length ? [`${named(refused)}, not two integers in range`] : [];
  if (pairs.length > MOST_PAIRS) {
    said.push(`pairs ${MOST_PAIRS + 1} to ${pairs.length}, past the ${MOST_PAIRS} a link holds`);
  }
  return { pairs: pairs.slice(0, MOST_PAIRS), said };
}

// The exercise a fragment carries: #practice=5,3;-7,12&ask=sum,product-float. Whatever it
// cannot use is left out and named; the rest is practised.
export function exerciseOf(fragment) {
  const [head, ...options] = fragment.replace(/^#practice/, "").split("&");
  const { pairs, said } = pairsOf(decoded(head.replace(/^=/, "")));
  const ask = [];
  const unknown = [];
  for (const option of options) {
    const [name, value = ""] = option.split("=");
    if (name !== "ask") {
      unknown.push(decoded(option));
      continue;
    }
    for (const kind of decoded(value).split(",")) {
      if (Object.hasOwn(KINDS, kind.trim())) ask.push(kind.trim());
      else if (kind.trim() !== "") unknown.push(kind.trim());
    }
  }
  if (unknown.length) said.push(`${named(unknown)}, not a result this page knows`);
  return { pairs, said, ask: [...new Set(ask)] };
}

// A pair a learner can work by hand: small numbers, either sign.
function randomPair() {
  const one = () => Math.round((Math.random() * 2 - 1) * 2 ** (2 + Math.floor(Math.random() * 8)));
  return [one(), one()];
}

let view = null; // the practice's elements and state

// What the learner's flags stand for: a word's value, or a float pattern's.
function predicted() {
  const word = view.letters.join("");
  const bits = parseInt(word.replace(/T/g, "1").replace(/F/g, "0"), 2);
  if (view.kind().endsWith("float")) {
    const cell = new DataView(new ArrayBuffer(4));
    cell.setUint32(0, bits);
    return String(cell.getFloat32(0));
  }
  const magnitude = bits % 2 ** 31;
  if (word[0] === "F") return String(magnitude);
  return magnitude === 0 ? "0 (negative zero)" : `-${magnitude}`;
}

function showPredicted() {
  view.value.textContent = `Your flags stand for ${predicted()}.`;
}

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
      element("span", { class: "cross", "aria-hidden": "true" }, "\u2717"),
    );
    button.addEventListener("click", () => {
      view.letters[i] = view.letters[i] === "T" ? "F" : "T";
      bit.textContent = view.letters[i];
      button.setAttribute("aria-pressed", String(view.letters[i] === "T"));
      button.classList.remove("wrong");
      wrong.textContent = "";
      showPredicted();
    });
    view.flags.append(element("li", {}, button));
  });
  showPredicted();
}

function pairShown() {
  const [first, second] = view.pairs[view.at];
  return `${first} and ${second}`;
}

function showPair() {
  view.all = stepsOf(...view.pairs[view.at]);
  view.walks = allWalks(view.all);
  view.heading.textContent = `Pair ${view.at + 1} of ${view.pairs.length}: ${pairShown()}`;
  const had = document.activeElement;
  view.previous.disabled = view.at === 0;
  view.next.disabled = view.at === view.pairs.length - 1;
  // A pair button that disables itself hands the focus on rather than drop it to the body.
  if (had?.disabled) [view.next, view.previous].find((b) => !b.disabled)?.focus();
  const [first, second] = view.pairs[view.at];
  view.operands.replaceChildren(
    ...[
      [`First number, ${first}`, view.all.words[0]],
      [`Second number, ${second}`, view.all.words[1]],
    ].flatMap(([label, word]) => [element("p", { class: "label" }, label), flagList(word, label)]),
  );
  showTask();
}

function showTask() {
  const { name } = KINDS[view.kind()];
  view.task.textContent = `Your prediction: ${name} of ${pairShown()}`;
  toggles("F".repeat(32));
  view.said.replaceChildren();
  view.help.replaceChildren();
  view.hint = null;
  view.checked = false;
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

const wrongPositions = () => {
  const right = answer();
  return view.letters.flatMap((letter, i) => (letter === right[i] ? [] : [i + 1]));
};

const helpHeading = () => element("h4", {}, "From the walk through the machine's steps");

// Shows help below the prediction, says so to a screen reader and brings it into view.
function help(said, ...blocks) {
  view.help.replaceChildren(helpHeading(), ...blocks);
  view.announce.textContent = said;
  view.help.scrollIntoView({ block: "nearest" });
}

function showStep(index) {
  const all = walkSteps();
  const block = stepBlock(all[index], index + 1, all.length);
  help(`${block.querySelector("h5").textContent}, shown below.`, block);
}

const counted = (count, what) => `${count} ${what}${count === 1 ? "" : "s"}`;
const listed = (all) => all.slice(0, -1).join(", ") + (all.length > 1 ? " and " : "") + all.at(-1);

// A Check says how many flags are wrong and in which parts of the word, and lets the learner
// try again; "Show which flags" then names them.
function check() {
  const wrong = wrongPositions();
  if (!view.checked) {
    view.checked = true;
    view.tally.tried += 1;
    if (wrong.length === 0) view.tally.right += 1;
    const { tried, right } = view.tally;
    view.tallied.textContent = `This session: ${right} of ${tried} right first time.`;
  }
  const { name } = KINDS[view.kind()];
  if (wrong.length === 0) {
    view.said.replaceChildren(
      element("p", { class: "right" }, `Right: every flag of ${name} is the program's.`),
    );
    return;
  }
  const parts = (view.kind().endsWith("float") ? FLOAT_PARTS : PARTS)
    .map(([part, first, last]) => [part, wrong.filter((p) => p >= first && p <= last).length])
    .filter(([, count]) => count > 0);
  const where =
    wrong.length === 1
      ? `One flag is wrong, in ${parts[0][0]}.`
      : `${counted(wrong.length, "flag")} are wrong: ` +
        `${listed(parts.map(([part, count]) => `${count} in ${part}`))}.`;
  const which = element("button", { type: "button" }, "Show which flags");
  which.addEventListener("click", () => showWrong(wrong));
  view.said.replaceChildren(
    element("p", { class: "wrong" }, `${where} Change flags and check again, or: `, which),
  );
}

// Names and marks each wrong flag, with the step of the walk that decides it.
function showWrong(wrong) {
  const right = answer();
  const list = element("ul", {});
  for (const position of wrong) {
    const button = view.flags.querySelector(`[data-position="${position}"]`);
    const should = right[position - 1];
    button.classList.add("wrong");
    button.querySelector(".said-wrong").textContent = `, wrong: should be ${should}`;
    const show = element(
      "button",
      { type: "button" },
      `Show the step that decides position ${position}`,
    );
    show.addEventListener("click", () => showStep(stepFor(position)));
    list.append(element("li", {}, `Position ${position}: should be ${should}. `, show));
  }
  view.said.append(list);
  list.querySelector("button").focus();
}

// The first Hint shows the step that decides the first wrong flag; each further one the step
// before it, back to the walk's start.
function hint() {
  const all = walkSteps();
  const [first] = wrongPositions();
  if (first === undefined) {
    help("Every flag is right: press Check.", element("p", {}, "Every flag is right."));
    return;
  }
  const from = stepFor(first);
  if (view.hint?.from === from) view.hint.at = Math.max(view.hint.at - 1, 0);
  else view.hint = { from, at: from };
  const { at } = view.hint;
  const blocks = all.slice(at, from + 1).map((step, i) => stepBlock(step, at + i + 1, all.length));
  help(`Hint: ${blocks[0].querySelector("h5").textContent}, shown below.`, ...blocks);
}

function showMe() {
  const { name } = KINDS[view.kind()];
  help(`The whole walk through ${name} is shown below.`, walk(name, walkSteps()));
}

// The results the teacher ticked.
const asked = () =>
  [...view.builder.querySelectorAll(".asked input:checked")].map((box) => box.value);

// The teacher's link, from the pairs and the results chosen.
function makeLink() {
  const pairs = view.linkPairs.value.trim();
  const ask = asked();
  const fragment =
    `#practice=${encodeURIComponent(pairs)}` + (ask.length ? `&ask=${ask.join(",")}` : "");
  const { said } = exerciseOf(fragment);
  view.link.value = location.href.split("#")[0] + fragment;
  view.linkSaid.textContent = said.length
    ? `Left out: ${said.join("; ")}.`
    : "Copy this link and hand it out: it opens these pairs in this order.";
}

// Prints the pairs and results typed in the builder, or, with none typed, the practice's: a
// worksheet to fill in, or its answer key.
function print(key) {
  const { pairs } = pairsOf(view.linkPairs.value);
  const ask = asked();
  fillSheet(view.sheet, pairs.length ? pairs : view.pairs, ask.length ? ask : view.ask, {
    key,
    given: view.builder.querySelector("#sheet-words").checked,
    steps: (pair) => stepsOf(...pair),
    names: Object.fromEntries(Object.entries(KINDS).map(([kind, { name }]) => [kind, name])),
  });
  window.print();
}

// Practises these pairs from the first.
function usePairs(pairs) {
  view.pairs = pairs;
  view.at = 0;
  showPair();
}

// Shows the practice the fragment asks for.
export function showPractice(fragment) {
  const exercise = exerciseOf(fragment);
  view.ask = exercise.ask.length > 0 ? exercise.ask : OWN;
  // The builder starts with what the link holds: that is what prints until the teacher types.
  if (exercise.pairs.length > 0) {
    view.linkPairs.value = exercise.pairs.map((pair) => pair.join(",")).join("; ");
  }
  if (exercise.ask.length > 0) {
    for (const box of view.builder.querySelectorAll(".asked input")) {
      box.checked = exercise.ask.includes(box.value);
    }
  }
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
  view.notice.textContent = exercise.said.length
    ? `Left out of this link: ${exercise.said.join("; ")}. The practice goes on with the rest.`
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
    operands: byId("practice-operands"),
    value: byId("practice-value"),
    tallied: byId("practice-tally"),
    announce: byId("practice-announce"),
    tally: { tried: 0, right: 0 },
    linkPairs: byId("link-pairs"),
    link: byId("link"),
    linkSaid: byId("link-said"),
    sheet: byId("print-sheet"),
    kind: () => view.kinds.querySelector("input:checked").value,
  };
  view.builder.querySelector("fieldset").append(...todayChoices());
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
