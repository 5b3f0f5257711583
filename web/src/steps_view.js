// The steps view: for each result, the steps of the run's own arithmetic as the program recorded
// them while it made the result, told in plain words beside the flags.
import { element, flagList, guideLink, patternField } from "./flags.js";

// One step: a label and its note, then the word's flags.
function step(label, word, { note = "", mark, dim = false } = {}) {
  const head = element("p", {}, element("span", { class: "label" }, label));
  if (note) head.append(" ", element("span", { class: "note" }, note));
  return element("div", { class: dim ? "step dim" : "step" }, head, flagList(word, label, mark));
}

function pathText(add) {
  if (add.path === "equal") {
    return "Both numbers have the same sign: their magnitudes go through the adder, the sign kept.";
  }
  if (add.path === "cancel") {
    return "The signs differ and the magnitudes are equal: they cancel, and the result is zero.";
  }
  return (
    `The signs differ, so the smaller magnitude is taken from the larger. The magnitudes first ` +
    `differ at position ${add.larger}, and the one with T there is larger. From position ` +
    `${add.p}, where the larger one's first T stands, to position 32, the smaller one's flags ` +
    "are inverted (T becomes F, F becomes T), and 1 is added: adding that to the larger " +
    "magnitude takes the smaller away."
  );
}

function addSteps(add, second = "Second number") {
  const steps = [step("First number", add.operands[0]), step(second, add.operands[1])];
  if (add.path === "opposite") {
    const inverted = (p) => (p >= add.p ? { kind: "picked", words: "inverted" } : null);
    steps.push(step("Smaller, inverted", add.complemented, { mark: inverted }));
    steps.push(step("Inverted, plus 1", add.incremented));
  }
  if (add.carries) {
    const carry = (p, letter) => {
      if (letter !== "T") return null;
      return { kind: "carry", words: p === 1 ? "a carry out of the word" : "a carry enters" };
    };
    steps.push(step("Carries", add.carries, { note: "T where a carry enters", mark: carry }));
  }
  if (add.path === "opposite") {
    const extra = add.p > 2 ? add.beforeDrop.indexOf("T", 1) + 1 : 0;
    const note =
      add.p > 2
        ? `the extra 1 at position ${extra}, struck, is dropped`
        : "the extra 1 leaves the word as the carry out";
    const struck = (p) => (p === extra ? { kind: "struck", words: "dropped" } : null);
    steps.push(step("Adder's sum", add.beforeDrop, { note, mark: struck }));
  }
  steps.push(step("Result", add.result, { note: add.messages.join(" ") }));
  return [element("p", {}, pathText(add)), ...steps];
}

function productSteps(product) {
  const steps = [
    step("First number", product.operands[0]),
    step("Second number, the multiplier", product.operands[1]),
  ];
  for (const made of product.steps) {
    const places = 32 - made.position;
    const adds = !made.partial.slice(1).includes("T")
      ? "adds nothing"
      : places === 0
        ? "adds the first number as it is"
        : `adds the first number moved ${places} ${places === 1 ? "place" : "places"}`;
    const left = made.overflowed ? "; part of it left the word: the out-of-range message" : "";
    steps.push(
      step(`Multiplier position ${made.position}`, made.partial, {
        note: adds + left,
        dim: adds === "adds nothing",
      }),
    );
  }
  const count = product.messages.length;
  const note =
    count === 0
      ? "no out-of-range message"
      : `the out-of-range message, printed ${count === 1 ? "once" : count + " times"}`;
  steps.push(step("Product", product.result, { note }));
  const intro =
    "The sign is T when exactly one of the numbers is negative. Then for each multiplier flag, " +
    "from position 32 up to 2, the first number moved that many places is added in when the " +
    "flag is T.";
  return [element("p", {}, intro), ...steps];
}

function realSteps(real, word) {
  const lead = real.leadingOne;
  const power = 32 - (lead ?? 32);
  const text =
    lead === null
      ? "Zero: every flag but the sign is F, and so is every flag of the pattern but the sign."
      : `The first T stands at position ${lead}, worth 2 to the ${power}. The exponent is ` +
        `${power} + 127 = ${power + 127}, written ${real.exponent} in positions 2 to 9; ` +
        "the 23 flags after the first T become the fraction" +
        (real.dropped
          ? `, and the ${real.dropped.length} after those are dropped: the pattern cuts them ` +
            "off, it does not round."
          : ".");
  const dropped = (p) =>
    lead !== null && p >= lead + 24 ? { kind: "struck", words: "dropped" } : null;
  return [
    element("p", {}, text, " ", guideLink("the-single-precision-pattern-field-by-field", "More")),
    step("The result", word, {
      note: real.dropped ? "struck: what the fraction cannot keep" : "",
      mark: dropped,
    }),
    step(`As a float: ${real.value}`, real.pattern, {
      note: "s sign, e exponent, f fraction",
      mark: patternField,
    }),
  ];
}

// Shows the run's steps in the container, one block a result; nothing for a run that did not
// get as far as its results.
export function showSteps(container, all) {
  container.replaceChildren();
  if (all === null) return;
  const difference = element(
    "p",
    {},
    "The difference is a sum: the second number with its sign flag inverted, added to the first.",
  );
  const blocks = [
    ["the sum", () => [...addSteps(all.sum), ...realSteps(all.sumReal, all.sum.result)]],
    [
      "the difference",
      () => [
        difference,
        ...addSteps(all.difference, "Second number, its sign inverted"),
        ...realSteps(all.differenceReal, all.difference.result),
      ],
    ],
    [
      "the product",
      () => [...productSteps(all.product), ...realSteps(all.productReal, all.product.result)],
    ],
  ];
  for (const [name, make] of blocks) {
    const summary = element("summary", {}, "Show the steps of " + name);
    container.append(element("details", { class: "steps" }, summary, ...make()));
  }
}
