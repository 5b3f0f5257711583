// Beside today's processors: each number and result of a run as Quern keeps it (sign and
// magnitude, a float truncated) and as today's processors do (two's complement, a float rounded
// to the nearest), one word above the other, the flags that differ marked, and why in a
// sentence or two. Every number is the program's own, from the run's steps.
import { element, flagList, patternField } from "./flags.js";
import { WORD, sheet, step, twosSumWalk, walk } from "./walk_view.js";

// A number in a sentence, marked with what it is.
const said = (value, is) => element("data", { value: String(value), "data-is": is }, String(value));
const sentence = (...parts) => element("p", {}, ...parts);

// Flags where the two words part; on a pattern, its fields stay marked as well.
const differs = (other, field) => (position, letter) => {
  const kind = field ? field(position) : null;
  if (letter === other[position - 1]) return kind;
  const words = "differs from the other word";
  return kind
    ? { kind: `${kind.kind} differs`, words: `${kind.words}, ${words}`, letter: kind.letter + "≠" }
    : { kind: "differs", words, letter: "≠" };
};

// The two words one above the other, each with its value, differing flags marked.
function besideRows(quern, today, field) {
  const rows = [];
  for (const [label, is, word, value, other] of [
    [quern[0], "quern", quern[1], quern[2], today[1]],
    [today[0], "today", today[1], today[2], quern[1]],
  ]) {
    rows.push(
      element("p", { class: "label" }, `${label}: `, said(value, is)),
      flagList(word, label, differs(other, field)),
    );
  }
  return rows;
}

const LOWEST = "-2147483648 has no magnitude that fits 31 flags: Quern makes it negative zero";

// Why a number's two words differ.
function numberWhy(word, value, todayValue) {
  if (word[0] === "F") return ["The number is not negative: both keep it with the same flags."];
  if (value === 0) {
    return [
      `${LOWEST}, whose value is 0. Today the same flags, T and 31 F, are the most negative `,
      "number, ",
      said(todayValue, "today"),
      ".",
    ];
  }
  return [
    "Quern keeps a negative number as its magnitude with the sign flag T. Today its magnitude's " +
      "flags are inverted and 1 is added: the sign flag is T as well, but the weight of " +
      "position 1 is -2147483648, and the others make up the rest.",
  ];
}

const RESULTS = ["sum", "difference", "product"];

// Why a result's two words differ.
function resultWhy(all, kind, quernValue) {
  const today = all.today[kind];
  const same = all[kind].result === today.word;
  if (same && quernValue === today.value) return ["Both give the same flags."];
  const why = [];
  if (all.words.some((w, i) => w[0] === "T" && all.values[i] === 0)) {
    why.push(`${LOWEST}, and works with 0 for it; today it is itself. `);
  }
  if (!same && quernValue === today.value) {
    why.push(
      quernValue === 0
        ? "Both give 0, but Quern's keeps the sign flag T: negative zero. Today zero has one " +
            "word only, all F."
        : "Both give the same value; a negative one is kept differently, as with the numbers.",
    );
    return why;
  }
  const product = kind === "product";
  const out = all[kind].messages.length > 0;
  if (out) {
    why.push(
      product
        ? "The product does not fit the word: Quern keeps the low 31 flags of the magnitude " +
            "and the sign of the signs. "
        : `The ${kind} does not fit 31 flags of magnitude: Quern loses the carry out and ` +
            "keeps the sign. ",
    );
  }
  if (same) {
    why.push("The flags agree, T and 31 F, but Quern reads them as negative zero, today as ");
    why.push(said(today.value, "today"), ". ");
  }
  if (today.overflowed) {
    why.push(
      product
        ? "Today's processors keep the low 32 flags of the whole product, and its sign flag " +
            "is whatever falls there."
        : `Today the ${kind} does not fit 32 flags: it wraps around to the other sign.`,
    );
  } else if (out) {
    why.push("Today it fits: the most negative number, -2147483648, has a word of its own.");
  }
  return why;
}

const ROUNDING = {
  exact: () => ["Nothing is dropped: both patterns stand for the value exactly."],
  down: () => [
    "The flags that do not fit are worth less than half the last fraction flag: rounding goes " +
      "down, and gives what truncation gives.",
  ],
  "tie-down": () => [
    "The flags that do not fit are worth exactly half the last fraction flag: a tie goes to the " +
      "pattern whose last fraction flag is F, here the same as Quern's.",
  ],
  "tie-up": (error) => [
    "The flags that do not fit are worth exactly half the last fraction flag: a tie goes to the " +
      "pattern whose last fraction flag is F, here the one above. Quern's stands ",
    said(error, "error"),
    " nearer zero.",
  ],
  up: (error) => [
    "The flags that do not fit are worth more than half the last fraction flag: rounding goes " +
      "up. Quern's truncated pattern stands ",
    said(error, "error"),
    " nearer zero.",
  ],
};

// The beside view of a number (0 or 1) of a run's steps.
export function besideNumber(all, i) {
  const { today } = all;
  return besideBox(`the ${i === 0 ? "first" : "second"} number`, [
    ...besideRows(
      ["Quern, sign and magnitude", all.words[i], all.values[i]],
      ["Today, two's complement", today.words[i], today.values[i]],
    ),
    sentence(...numberWhy(all.words[i], all.values[i], today.values[i])),
  ]);
}

// The beside view of a result: "sum", "difference" or "product", then as a float.
export function besideResult(all, kind) {
  const today = all.today[kind];
  const real = all[`${kind}Real`];
  const rounded = all.today[`${kind}Real`];
  return besideBox(`the ${kind}`, [
    ...besideRows(
      ["Quern, sign and magnitude", all[kind].result, real.value],
      ["Today, two's complement", today.word, today.value],
    ),
    sentence(...resultWhy(all, kind, real.value)),
    ...(kind === "sum"
      ? [
          element("h4", {}, "How today's processors add"),
          walk("the sum in two's complement", twosSumWalk(all.today)),
        ]
      : []),
    element("h4", {}, "As a float"),
    ...besideRows(
      ["Quern, truncated", real.pattern, real.patternValue],
      ["Today, rounded to the nearest", rounded.pattern, rounded.value],
      patternField,
    ),
    sentence(...ROUNDING[rounded.rounding](rounded.error)),
  ]);
}

function besideBox(name, children) {
  return element(
    "details",
    { class: "beside" },
    element(
      "summary",
      {},
      "Beside today's processors",
      element("span", { class: "sr" }, `: ${name}`),
    ),
    ...children,
  );
}

// The steps of today's results for the practice's hints, as the walks' sheets: the sum has a
// walk of its own (walk_view.js); the difference and the product are shown whole.
const carried = (p, letter) =>
  letter === "T" && { kind: "carry", words: "a carry into this position" };

function twosSteps(all, kind) {
  const today = all.today[kind];
  const [first, second] = today.operands || all.today.words;
  const product = kind === "product";
  const rows = [
    ...(product ? [] : [{ key: "c", label: "Carries", word: today.carries, mark: carried }]),
    { key: "a", label: "First number", word: first },
    { key: "b", label: product ? "Second number" : "Second, inverted", word: second },
    { key: "r", label: product ? "Product" : "Difference", word: today.word, rule: true },
  ];
  const words = [
    ["a", WORD],
    ["b", WORD],
  ];
  return sheet(rows, [
    step(
      ["The words"],
      [
        product
          ? "The two numbers in two's complement, the sign's flags counted like the others."
          : "The second number's word is inverted and 1 is carried into position 32: " +
            "together they add the second number's negative.",
      ],
      words,
    ),
    step(
      [product ? "Shift and add" : "The adder, all 32 positions"],
      [
        product
          ? "For each T of the second word, the first word is added, moved toward position 1 " +
            "as many places as that T stands from position 32. Only the low 32 flags are kept: "
          : `The carry into the sign is ${today.carries[0]}, the carry out of it ` +
            `${today.carryOut ? "T" : "F"}: ` +
            (today.overflowed
              ? "they differ, so the result does not fit and wraps around to "
              : "they agree, so the result fits: "),
        said(today.value, "today"),
        ".",
      ],
      product
        ? [["r", WORD]]
        : [
            ["c", WORD],
            ["r", WORD],
          ],
      { decides: WORD },
    ),
  ]);
}

function roundedSteps(all, kind) {
  const real = all[`${kind}Real`];
  const rounded = all.today[`${kind}Real`];
  const rows = [
    { key: "q", label: "Quern, truncated", word: real.pattern, mark: patternField },
    { key: "t", label: "Today, rounded", word: rounded.pattern, mark: patternField },
  ];
  return sheet(rows, [
    step(
      ["Quern's pattern, truncated"],
      ["Quern's pattern keeps 23 flags after the first T and drops the rest."],
      [["q", WORD]],
    ),
    step(["Rounded to the nearest"], ROUNDING[rounded.rounding](rounded.error), [["t", WORD]], {
      decides: WORD,
    }),
  ]);
}

// What the practice may ask for beside the program's own results, named in the teacher's
// link as sum-twos or sum-rounded-float, and the steps each is checked against.
export const TODAY_KINDS = {};
for (const kind of RESULTS) {
  TODAY_KINDS[`${kind}-twos`] = {
    name: `the ${kind} in two's complement`,
    word: (all) => all.today[kind].word,
    walk: `${kind}Twos`,
  };
}
for (const kind of RESULTS) {
  TODAY_KINDS[`${kind}-rounded-float`] = {
    name: `the ${kind} as a rounded float`,
    word: (all) => all.today[`${kind}Real`].pattern,
    walk: `${kind}Rounded`,
  };
}

export function todayWalksOf(all) {
  const walks = { sumTwos: twosSumWalk(all.today) };
  for (const kind of RESULTS) {
    if (kind !== "sum") walks[`${kind}Twos`] = twosSteps(all, kind);
    walks[`${kind}Rounded`] = roundedSteps(all, kind);
  }
  return walks;
}
