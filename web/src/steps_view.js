// The steps view: for each result block, the steps of the run's own arithmetic, as the program
// recorded them while it made the results. Every cell is text, never HTML.

function element(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes || {})) node.setAttribute(name, value);
  node.append(...children);
  return node;
}

const weightOf = (position) => (position === 1 ? "sign" : "2^" + (32 - position));
// In the header row, the power of two alone, so that 32 columns fit a screen.
const powerOf = (position) => (position === 1 ? "±" : String(32 - position));
const positions = Array.from({ length: 32 }, (_, i) => i + 1);

// A table of 32 columns headed by position and weight; each row a label, 32 letters and a
// note. mark(position, letter) may give a cell a class and words for those who cannot see
// colour.
function grid(caption, rows) {
  const head = element(
    "thead",
    {},
    element(
      "tr",
      {},
      element("th", { scope: "col" }, "Position"),
      ...positions.map((p) => element("th", { scope: "col" }, String(p))),
      element("th", { scope: "col" }, ""),
    ),
    element(
      "tr",
      {},
      element("th", { scope: "row" }, "Weight 2^"),
      ...positions.map((p) => element("td", { class: "weight", title: weightOf(p) }, powerOf(p))),
      element("td", {}, ""),
    ),
  );
  const body = element("tbody", {});
  for (const row of rows) {
    const cells = [...row.word].map((letter, i) => {
      const mark = row.mark ? row.mark(i + 1, letter) : null;
      const cell = element("td", mark ? { class: mark.kind, title: mark.words } : {}, letter);
      if (mark && mark.kind === "struck") cell.replaceChildren(element("s", {}, letter));
      if (mark) cell.append(element("span", { class: "sr" }, " (" + mark.words + ")"));
      return cell;
    });
    body.append(
      element(
        "tr",
        row.dim ? { class: "dim" } : {},
        element("th", { scope: "row" }, row.label),
        ...cells,
        element("td", { class: "note" }, row.note || ""),
      ),
    );
  }
  return element("table", { class: "grid" }, element("caption", {}, caption), head, body);
}

function pathText(add) {
  if (add.path === "equal") return "The signs are equal: the magnitudes go through the adder.";
  if (add.path === "cancel") {
    return "Opposite signs, equal magnitudes: they cancel, and the result is positive zero.";
  }
  return (
    `Opposite signs: the magnitudes first differ at position ${add.larger}, which makes the ` +
    `larger; the smaller is complemented from P = ${add.p}, the larger one's leading one, ` +
    "then one is added."
  );
}

function addPanel(title, add) {
  const rows = [
    { label: "First", word: add.operands[0] },
    { label: "Second", word: add.operands[1] },
  ];
  if (add.path === "opposite") {
    const fromP = (p) => (p >= add.p ? { kind: "field", words: "complemented from P" } : null);
    rows.push({ label: "Complemented", word: add.complemented, mark: fromP });
    rows.push({ label: "Plus one", word: add.incremented });
  }
  if (add.carries) {
    const carry = (p, letter) =>
      letter === "T"
        ? { kind: "carry", words: p === 1 ? "carry out of the word" : "carry in" }
        : null;
    rows.push({
      label: "Carries in",
      word: add.carries,
      note: "T: a carry enters here",
      mark: carry,
    });
  }
  if (add.path === "opposite") {
    const excess = add.p > 2 ? add.beforeDrop.indexOf("T", 1) + 1 : 0;
    rows.push({
      label: "Adder's word",
      word: add.beforeDrop,
      note:
        add.p > 2 ? "the excess bit, struck, is dropped" : "the excess bit left as the carry out",
      mark: (p) => (p === excess ? { kind: "struck", words: "excess bit dropped" } : null),
    });
  }
  rows.push({ label: "Result", word: add.result, note: add.messages.join(" ") });
  return [element("p", {}, pathText(add)), grid(title, rows)];
}

function productPanel(product) {
  const rows = [
    { label: "Multiplicand", word: product.operands[0] },
    { label: "Multiplier", word: product.operands[1] },
  ];
  for (const step of product.steps) {
    const empty = !step.partial.slice(1).includes("T");
    const places = 32 - step.position;
    const shifted = `shifted ${places} ${places === 1 ? "place" : "places"}`;
    rows.push({
      label: "Step " + weightOf(step.position),
      word: step.partial,
      dim: empty,
      note:
        (empty ? "adds nothing" : shifted) +
        (step.overflowed ? "; left the word: message printed" : ""),
    });
  }
  const note = product.messages.length + " messages";
  rows.push({ label: "Product", word: product.result, note });
  return [grid("Shift and add, one row per multiplier position", rows)];
}

function realPanel(real, word) {
  const lead = real.leadingOne;
  const text =
    lead === null
      ? "Zero: every flag but the sign is F."
      : `The leading one stands at position ${lead}, weight 2^${32 - lead}; the exponent is ` +
        `${32 - lead} + 127 = ${159 - lead}, ${real.exponent}` +
        (real.dropped ? "; the truncation drops " + real.dropped : "; nothing is dropped") +
        ".";
  const field = (p) => {
    if (p === 1) return { kind: "sign", words: "sign" };
    return p <= 9
      ? { kind: "exponent", words: "exponent" }
      : { kind: "fraction", words: "fraction" };
  };
  const dropped = (p) =>
    lead !== null && p >= lead + 24 ? { kind: "struck", words: "dropped by the truncation" } : null;
  const droppedNote = real.dropped ? "struck: the bits the fraction cannot keep" : "";
  return [
    element("p", {}, text),
    grid("As a real: " + real.value, [
      { label: "Value", word, mark: dropped, note: droppedNote },
      { label: "Pattern", word: real.pattern, mark: field, note: "sign, exponent, fraction" },
    ]),
  ];
}

// Shows the run's steps in the container, one block a result; nothing for a run that did not
// get as far as its results.
export function showSteps(container, all) {
  container.replaceChildren();
  if (all === null) return;
  const difference = "The difference is a sum: the second word with its sign flag inverted.";
  const blocks = [
    ["Sum", () => [...addPanel("The sum", all.sum), ...realPanel(all.sumReal, all.sum.result)]],
    [
      "Difference",
      () => [
        element("p", {}, difference),
        ...addPanel("The difference", all.difference),
        ...realPanel(all.differenceReal, all.difference.result),
      ],
    ],
    [
      "Product",
      () => [...productPanel(all.product), ...realPanel(all.productReal, all.product.result)],
    ],
  ];
  for (const [name, make] of blocks) {
    const summary = element("summary", {}, "Show the steps: " + name);
    container.append(element("details", { class: "steps" }, summary, ...make()));
  }
}
