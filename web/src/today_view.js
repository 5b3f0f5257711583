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

const LOWEST = "-2147483648 has no 31-flag magnitude: Quern makes it negative zero";

// Why a number's two words differ.
function numberWhy(word, value, todayValue) {
  if (word[0] === "F") return ["Not negative: the same flags in both."];
  if (value === 0) {
    return [
      `${LOWEST}, 0. Today the same flags are the lowest number, `,
      said(todayValue, "today"),
    ];
  }
  return [
    "Negative: Quern keeps the magnitude with the sign flag T; today the magnitude is " +
      "inverted, plus 1, and position 1 weighs -2147483648.",
  ];
}

const RESULTS = ["sum", "difference", "product"];

// Why a result's two words differ.
function resultWhy(all, kind, quernValue) {
  const today = all.today[kind];
  const same = all[kind].result === today.word;
  if (same && quernValue === today.value) return ["The same flags."];
  const why = [];
  if (all.words.some((w, i) => w[0] === "T" && all.values[i] === 0)) {
    why.push(`${LOWEST} and works with 0; today it is itself. `);
  }
  if (!same && quernValue === today.value) {
    why.push(
      quernValue === 0
        ? "Both 0: Quern's is negative zero, sign flag T; today zero is all F."
        : "The same value; a negative one is kept differently.",
    );
    return why;
  }
  const out = all[kind].messages.length > 0;
  if (out) why.push(`The ${kind} does not fit: Quern keeps the magnitude's low 31 flags. `);
  if (same)
    why.push("The same flags: negative zero to Quern, to today ", said(today.value, "today"), ". ");
  if (today.overflowed) why.push("Today it does not fit 32 flags: it wraps around.");
  else if (out) why.push("Today it fits: -2147483648 has a word of its own.");
  return why;
}

// What rounding does with the flags the fraction has no room for, by what they are worth
// against its last flag; Quern's pattern, truncated, stands error nearer zero.
const HALF = "The flags that do not fit are worth ";
const TIE = "exactly half the last fraction flag: a tie goes to the pattern ending in F, ";
const nearer = (error) => [" Quern's stands ", said(error, "error"), " nearer zero."];
const ROUNDING = {
  exact: () => ["Nothing is dropped: both stand for the value exactly."],
  down: () => [HALF + "less than half the last fraction flag: rounding goes down, as Quern's."],
  "tie-down": () => [HALF + TIE + "here Quern's."],
  "tie-up": (error) => [HALF + TIE + "here the one above.", ...nearer(error)],
  up: (error) => [
    HALF + "more than half the last fraction flag: rounding goes up.",
    ...nearer(error),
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

// The practice's steps for today's results but the sum's, which has its own walk: the whole
// sheet at once, with what the view beside the result says.
function wholeSteps(title, rows, say) {
  const work = rows.map((row) => [row.key, WORD]);
  return sheet(rows, [step([title], say, work, { decides: WORD })]);
}

const twosSteps = (all, kind) => {
  const today = all.today[kind];
  const rows = [
    { key: "a", label: "First number", word: all.today.words[0] },
    { key: "b", label: "Second number", word: all.today.words[1] },
    { key: "r", label: "Result", word: today.word, rule: true },
  ];
  const fit = today.overflowed ? "does not fit and wraps around to " : "fits: ";
  return wholeSteps(`Today's ${kind}`, rows, [`The ${kind} ${fit}`, said(today.value, "today")]);
};

const roundedSteps = (all, kind) =>
  wholeSteps(
    "Rounded to the nearest",
    [
      { key: "q", label: "Quern, truncated", word: all[`${kind}Real`].pattern, mark: patternField },
      { key: "t", label: "Rounded", word: all.today[`${kind}Real`].pattern, mark: patternField },
    ],
    ROUNDING[all.today[`${kind}Real`].rounding](all.today[`${kind}Real`].error),
  );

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

// The teacher's choices of today's results, beside the builder's others.
export const todayChoices = () =>
  Object.entries(TODAY_KINDS).map(([kind, { name }]) => {
    const id = `ask-${kind}`;
    const box = element("input", { id, type: "checkbox", value: kind });
    return element(
      "span",
      { class: "kind" },
      box,
      " ",
      element("label", { for: id }, `T${name.slice(1)}`),
    );
  });

export function todayWalksOf(all) {
  const walks = { sumTwos: twosSumWalk(all.today) };
  for (const kind of RESULTS) {
    if (kind !== "sum") walks[`${kind}Twos`] = twosSteps(all, kind);
    walks[`${kind}Rounded`] = roundedSteps(all, kind);
  }
  return walks;
}
