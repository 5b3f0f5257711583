// Walks through the machine's steps: for the sum, the difference, the product and each float
// pattern, numbered steps a learner goes through one at a time, each showing only the flags
// that matter then and saying in a sentence or two what happens. Every number said is the
// program's own, carried from the run (a <data> element names what it is); the page works out
// none of them.
import { element, flagList, guideLink, patternField } from "./flags.js";

// A number in a sentence, marked with what it is.
const n = (value, is) => element("data", { value: String(value), "data-is": is }, String(value));
const position = (p) => n(p, "position");
const sign = (letter) => (letter === "T" ? "T, negative" : "F, positive or zero");
const at = (word, p) => word[p - 1];
const range = (first, last) => (p) => p >= first && p <= last;
const positions = (first, last) => Array.from({ length: last - first + 1 }, (_, i) => first + i);

// A run of positions, from the highest to the last, as a title says it.
const positionsFrom = (from, last) =>
  from === last
    ? ["Position ", position(from)]
    : ["Positions ", position(from), " to ", position(last)];

// A row of a step: a word, the flags of it that matter, and how some are marked.
const row = (label, word, { only, mark } = {}) => ({ label, word, only, mark });

function carryMark(p, letter) {
  if (letter !== "T") return null;
  return {
    kind: "carry",
    words: p === 1 ? "a carry out of the word" : "a carry into this position",
  };
}

// The ripple of an adder from position 32 to 2 over two words, told position by position where
// a carry enters or leaves, and as one step for each run of positions with no carry at all.
function ripple(first, second, carries, result, names) {
  const steps = [];
  const carryIn = (p) => (p === 32 ? "F" : at(carries, p));
  const carryOut = (p) => at(carries, p - 1);
  let quiet = null; // the run of positions with no carry, from its first (highest) position
  // The carries row shows the carry into the first position and the carry out of the last.
  const rows = (from, last) => [
    row(names[0], first, { only: range(last, from) }),
    row(names[1], second, { only: range(last, from) }),
    row("Carries", carries, { only: range(last - 1, from), mark: carryMark }),
    row(names[2], result, { only: range(last, from) }),
  ];
  const endQuiet = (last) => {
    if (quiet === null) return;
    const from = quiet;
    quiet = null;
    steps.push({
      decides: positions(last, from),
      title: [...positionsFrom(from, last), ": no carry"],
      say: [
        "No carry comes in and none goes out: each result flag is T where exactly one of the " +
          "two flags is T.",
      ],
      rows: rows(from, last),
    });
  };
  for (let p = 32; p >= 2; --p) {
    const cin = carryIn(p);
    const cout = carryOut(p);
    if (cin === "F" && cout === "F") {
      if (quiet === null) quiet = p;
      continue;
    }
    endQuiet(p + 1);
    const flags = `${at(first, p)} and ${at(second, p)}`;
    const goes =
      cout === "T"
        ? p === 2
          ? ["a carry goes out of position ", position(2), "."]
          : ["a carry goes on to position ", position(p - 1), "."]
        : ["no carry goes on."];
    steps.push({
      decides: [p],
      title: ["Position ", position(p)],
      say: [
        `${flags}${cin === "T" ? ", with a carry in," : " with no carry in"} give the result ` +
          `flag ${at(result, p)}, and `,
        ...goes,
      ],
      rows: rows(p, p),
    });
  }
  endQuiet(2);
  return steps;
}

// The two magnitudes an add works on, as a sentence says them.
const magnitudes = (add) => [
  n(add.magnitudes[0], "magnitude"),
  " and ",
  n(add.magnitudes[1], "magnitude"),
];

function sumWalk(add, { difference = null } = {}) {
  const steps = [];
  if (difference) {
    steps.push({
      title: ["The second sign is inverted"],
      say: [
        "The difference ",
        n(difference[0], "first value"),
        " minus ",
        n(difference[1], "second value"),
        " is worked as a sum: the second number's sign flag is inverted, which makes it ",
        n(add.values[1], "second operand"),
        ".",
      ],
      rows: [row("Second number, its sign inverted", add.operands[1], { only: (p) => p === 1 })],
    });
  }
  const [first, second] = add.operands;
  if (add.path === "cancel") {
    steps.push({
      decides: positions(1, 32),
      title: ["They cancel"],
      say: [
        "The signs differ and the magnitudes are equal, ",
        ...magnitudes(add),
        ": they cancel. The result is ",
        n(add.resultValue, "result"),
        ", with the sign F. Quern says: ",
        element("q", {}, add.messages[0]),
      ],
      rows: [row("First number", first), row("Second number", second), row("Result", add.result)],
    });
    return steps;
  }
  if (add.path === "equal") {
    steps.push({
      decides: [1],
      title: ["The signs"],
      say: [
        `Both signs are ${sign(first[0])}: the magnitudes `,
        ...magnitudes(add),
        " go through the adder, and the result keeps the sign.",
      ],
      rows: [
        row("First number", first, { only: (p) => p === 1 }),
        row("Second number", second, { only: (p) => p === 1 }),
      ],
    });
    steps.push(
      ...ripple(first, second, add.carries, add.result, [
        "First number",
        "Second number",
        "Result",
      ]),
    );
  } else {
    const firstLarger = at(first, add.larger) === "T";
    const larger = firstLarger ? first : second;
    const largerName = firstLarger ? "First number, the larger" : "Second number, the larger";
    steps.push({
      title: ["The larger magnitude"],
      say: [
        "The signs differ: the smaller magnitude is taken from the larger. The magnitudes ",
        ...magnitudes(add),
        " first differ at position ",
        position(add.larger),
        `: the ${firstLarger ? "first" : "second"} has T there, so it is the larger.`,
      ],
      rows: [
        row("First number", first, { only: range(2, add.larger) }),
        row("Second number", second, { only: range(2, add.larger) }),
      ],
    });
    const inverted = (p) => (p >= add.p ? { kind: "picked", words: "inverted" } : null);
    steps.push({
      title: ["The smaller, inverted"],
      say: [
        "From position ",
        position(add.p),
        ", where the larger one's first T stands, to position ",
        position(32),
        ", the smaller one's flags are inverted: T becomes F and F becomes T. They now stand " +
          "for ",
        n(add.complementedValue, "inverted"),
        ".",
      ],
      rows: [
        row("Smaller, inverted", add.complemented, { only: range(add.p, 32), mark: inverted }),
      ],
    });
    steps.push({
      title: ["Plus 1"],
      say: [
        "1 is added at position ",
        position(32),
        ": ",
        n(add.incrementedValue, "plus one"),
        ".",
      ],
      rows: [row("Inverted, plus 1", add.incremented, { only: range(add.p, 32) })],
    });
    steps.push(
      ...ripple(larger, add.incremented, add.carries, add.beforeDrop, [
        largerName,
        "Inverted, plus 1",
        "Adder's sum",
      ]),
    );
    const extra = add.p > 2 ? add.beforeDrop.indexOf("T", 1) + 1 : 0;
    steps.push({
      decides: extra > 0 ? [extra] : [],
      title: ["The extra 1"],
      say:
        add.p > 2
          ? [
              "The adding made ",
              n(add.beforeDropValue, "before the drop"),
              ": one 1 too many, at position ",
              position(extra),
              ". It is dropped, and what is left is the difference of the magnitudes.",
            ]
          : ["The extra 1 leaves the word as the carry out of position ", position(2), "."],
      rows: [
        row("Adder's sum", add.beforeDrop, {
          only: range(2, 32),
          mark: (p) => (p === extra ? { kind: "struck", words: "dropped" } : null),
        }),
      ],
    });
  }
  const lost = add.carries[0] === "T" && add.path === "equal";
  steps.push({
    decides: add.path === "opposite" ? [1] : [],
    title: ["The result"],
    say: [
      ...(lost
        ? [
            "The carry out of position ",
            position(2),
            " has no place in the word: it is lost, so Quern says ",
            element("q", {}, add.messages[0]),
            " The word keeps ",
          ]
        : [
            add.path === "opposite" ? "The result takes the larger one's sign: " : "The result is ",
          ]),
      n(add.resultValue, "result"),
      ".",
    ],
    rows: [row("Result", add.result)],
  });
  return steps;
}

function productWalk(product, value) {
  const [first, multiplier] = product.operands;
  const steps = [
    {
      decides: [1],
      title: ["The sign"],
      say: [
        `The signs are ${first[0]} and ${multiplier[0]}: the product's sign is T when exactly ` +
          `one of them is T, so it is ${product.result[0]}.`,
      ],
      rows: [
        row("First number", first, { only: (p) => p === 1 }),
        row("Second number, the multiplier", multiplier, { only: (p) => p === 1 }),
        row("Product", product.result, { only: (p) => p === 1 }),
      ],
    },
  ];
  let quiet = [];
  const endQuiet = () => {
    if (quiet.length === 0) return;
    const [from, last] = [quiet[0], quiet[quiet.length - 1]];
    steps.push({
      title: [...positionsFrom(from, last), ": F"],
      say: [`The multiplier's flag${from === last ? " is" : "s are"} F: nothing is added.`],
      rows: [row("Multiplier", multiplier, { only: range(last, from) })],
    });
    quiet = [];
  };
  product.steps.forEach((made, i) => {
    const before = i > 0 ? product.steps[i - 1].product : null;
    if (at(multiplier, made.position) === "F") {
      quiet.push(made.position);
      return;
    }
    endQuiet();
    const places = 32 - made.position;
    const moved =
      places === 0 ? "as it is" : `moved ${places} ${places === 1 ? "place" : "places"}`;
    // The flags of the product this step changed: it decides them, unless a later one does.
    const was = before ?? made.product.replace(/T/g, "F");
    steps.push({
      decides: positions(2, 32).filter((q) => at(made.product, q) !== at(was, q)),
      title: ["Position ", position(made.position), ": T"],
      say: [
        "The multiplier's flag is T: the first number ",
        moved,
        ", ",
        n(made.partialValue, "partial"),
        ", is added to the running sum ",
        n(made.beforeValue, "running sum before"),
        ", which makes ",
        n(made.productValue, "running sum after"),
        ".",
        ...(made.overflowed
          ? [
              " Part of it did not fit in the word: ",
              n(made.lostValue, "lost"),
              " was lost, and Quern printed its out-of-range message.",
            ]
          : []),
      ],
      rows: [
        row("Multiplier", multiplier, { only: (p) => p === made.position }),
        row("First number, moved", made.partial, { only: range(2, 32) }),
        ...(before ? [row("Running sum before", before, { only: range(2, 32) })] : []),
        row("Carries", made.carries, { mark: carryMark }),
        row("Running sum after", made.product, { only: range(2, 32) }),
      ],
    });
  });
  endQuiet();
  steps.push({
    title: ["The product"],
    say: ["With its sign, the product is ", n(value, "result"), "."],
    rows: [row("Product", product.result)],
  });
  return steps;
}

function realWalk(real, word) {
  const lead = real.leadingOne;
  if (lead === null) {
    return [
      {
        decides: positions(1, 32),
        title: ["Zero"],
        say: ["The magnitude is 0: every flag of the pattern is F but the sign, which is copied."],
        rows: [row("The result", word), row("As a float", real.pattern, { mark: patternField })],
      },
    ];
  }
  const kept = Math.min(23, 32 - lead);
  const steps = [
    {
      decides: [1],
      title: ["The first T"],
      say: [
        `The sign is copied: ${word[0]}. The first T of the magnitude stands at position `,
        position(lead),
        ", worth 2 to the ",
        n(real.weight, "weight"),
        ".",
      ],
      rows: [
        row("The result", word, { only: range(1, lead) }),
        row("As a float", real.pattern, { only: (p) => p === 1, mark: patternField }),
      ],
    },
    {
      decides: positions(2, 9),
      title: ["The exponent"],
      say: [
        "The exponent is ",
        n(real.weight, "weight"),
        " + 127 = ",
        n(real.exponentValue, "exponent"),
        `, written ${real.exponent} in positions `,
        position(2),
        " to ",
        position(9),
        ".",
      ],
      rows: [row("As a float", real.pattern, { only: range(2, 9), mark: patternField })],
    },
    {
      decides: positions(10, 32),
      title: ["The fraction"],
      say:
        kept === 0
          ? [
              "No flag follows the first T: the fraction, positions ",
              position(10),
              " to ",
              position(32),
              ", is all F. The first T itself is not kept: every pattern but zero's has it.",
            ]
          : [
              "The flags after the first T, positions ",
              position(lead + 1),
              " to ",
              position(lead + kept),
              ", are copied to positions ",
              position(10),
              " and on; the rest of the fraction is F. The first T itself is not kept: " +
                "every pattern but zero's has it.",
            ],
      rows: [
        ...(kept === 0 ? [] : [row("The result", word, { only: range(lead + 1, lead + kept) })]),
        row("As a float", real.pattern, { only: range(10, 32), mark: patternField }),
      ],
    },
  ];
  if (real.dropped) {
    steps.push({
      title: ["What is dropped"],
      say: [
        "The flags after those, positions ",
        position(lead + 24),
        " to ",
        position(32),
        ", do not fit: they are dropped. The pattern cuts them off; it does not round.",
      ],
      rows: [
        row("The result", word, {
          only: range(lead + 24, 32),
          mark: () => ({ kind: "struck", words: "dropped" }),
        }),
      ],
    });
  }
  steps.push({
    title: ["What the pattern stands for"],
    say: [
      "The pattern stands for ",
      n(real.patternValue, "pattern value"),
      real.dropped ? ", where the word was " : ", exactly the word's value, ",
      n(real.value, "value"),
      ".",
    ],
    rows: [row("As a float", real.pattern, { mark: patternField })],
  });
  return steps;
}

export function stepBlock(step, number, count) {
  const block = element(
    "div",
    { class: "walk-step" },
    element("h5", {}, `Step ${number} of ${count}: `, ...step.title),
    element("p", {}, ...step.say),
  );
  for (const shown of step.rows) {
    block.append(
      element("p", { class: "label" }, shown.label),
      flagList(shown.word, shown.label, shown.mark, shown.only),
    );
  }
  return block;
}

// One walk: the step shown, "Step N of M", the buttons, the arrow keys while it has the focus,
// and "Show all steps". A step change is said once, by the live line.
export function walk(name, steps) {
  let at = 0;
  let all = false;
  const shown = element("div", { class: "walk-shown" });
  const said = element("p", { class: "sr", role: "status" });
  const previous = element("button", { type: "button" }, "Previous step");
  const next = element("button", { type: "button" }, "Next step");
  const everything = element(
    "button",
    { type: "button", "aria-pressed": "false" },
    "Show all steps",
  );
  const box = element(
    "section",
    { class: "walk", "aria-label": `Walk through ${name}`, tabindex: "0" },
    element("p", { class: "walk-buttons" }, previous, next, everything),
    shown,
    said,
  );
  const show = (announce) => {
    previous.disabled = all || at === 0;
    next.disabled = all || at === steps.length - 1;
    everything.setAttribute("aria-pressed", String(all));
    shown.replaceChildren(
      ...(all
        ? steps.map((s, i) => stepBlock(s, i + 1, steps.length))
        : [stepBlock(steps[at], at + 1, steps.length)]),
    );
    if (announce) {
      const text = all ? `All ${steps.length} steps shown.` : shown.querySelector("h5").textContent;
      said.replaceChildren(element("span", {}, text));
    }
  };
  const go = (to) => {
    if (all || to < 0 || to >= steps.length || to === at) return;
    at = to;
    show(true);
  };
  previous.addEventListener("click", () => go(at - 1));
  next.addEventListener("click", () => go(at + 1));
  everything.addEventListener("click", () => {
    all = !all;
    show(true);
  });
  box.addEventListener("keydown", (event) => {
    if (event.target !== box && event.target.tagName !== "BUTTON") return;
    if (event.key === "ArrowRight") go(at + 1);
    else if (event.key === "ArrowLeft") go(at - 1);
    else return;
    event.preventDefault();
  });
  show(false);
  return box;
}

// The walks of a pair's arithmetic, by what they make: sum, difference, product, and each as a
// float. A step's decides lists the positions of the result whose flags it settles.
export function walksOf(all) {
  return {
    sum: sumWalk(all.sum),
    difference: sumWalk(all.difference, { difference: all.values }),
    product: productWalk(all.product, all.productReal.value),
    sumReal: realWalk(all.sumReal, all.sum.result),
    differenceReal: realWalk(all.differenceReal, all.difference.result),
    productReal: realWalk(all.productReal, all.product.result),
  };
}

// Shows the walks of a run's arithmetic in the container: nothing for a run that did not get
// as far as its results.
export function showWalks(container, all) {
  container.replaceChildren();
  if (all === null) return;
  const walks = walksOf(all);
  const blocks = [
    ["the sum", walks.sum, walks.sumReal],
    ["the difference", walks.difference, walks.differenceReal],
    ["the product", walks.product, walks.productReal],
  ];
  for (const [name, steps, real] of blocks) {
    container.append(
      element(
        "details",
        { class: "steps" },
        element("summary", {}, `Show the steps of ${name}`),
        element("h4", {}, `How the machine made ${name}`),
        walk(name, steps),
        element("h4", {}, `How ${name} becomes a float`),
        element(
          "p",
          {},
          guideLink(
            "the-single-precision-pattern-field-by-field",
            "Floats field by field, in the guide",
          ),
        ),
        walk(`${name} as a float`, real),
      ),
    );
  }
}
