// Walks through the machine's steps: for the sum, the difference, the product and each float
// pattern, a sheet of words in columns, as on paper, filled in step by step, with a sentence or
// two beside it saying what happens. Runs of positions that do the same thing are one step, which
// a learner can open. Every number said is the program's own, carried from the run (a <data>
// element names what it is); the page works out none of them.
import { columnGrid, showLit } from "./columns.js";
import { element, guideLink, isNegativeZero, patternField } from "./flags.js";

// A number in a sentence, marked with what it is, and for a product's step at which position.
const n = (value, is, at) =>
  element(
    "data",
    { value: String(value), "data-is": is, ...(at ? { "data-at": at } : {}) },
    `${value}`,
  );
const position = (p) => n(p, "position");
const sign = (letter) => (letter === "T" ? "T, negative" : "F, positive or zero");
const at = (word, p) => word[p - 1];
const positions = (first, last) => Array.from({ length: last - first + 1 }, (_, i) => first + i);
export const WORD = positions(1, 32);
const MAGNITUDE = positions(2, 32);
const span = (from, last) =>
  from === last
    ? ["Position ", position(from)]
    : ["Positions ", position(from), " to ", position(last)];
const struck = (words) => () => ({ kind: "struck", words });
const carryMark = (p, letter) =>
  letter === "T" && {
    kind: "carry",
    words: p === 1 ? "a carry out of the word" : "a carry into this position",
  };

// Names negative zero where a word is one: a T sign over a magnitude of 0.
const zeroNote = (word, name) =>
  isNegativeZero(word)
    ? [` ${name} is negative zero: its sign flag is T but its magnitude is 0, so it stands for 0.`]
    : [];

// A step: what it says, the cells it works (filled and lit: [row, positions, mark]), the cells
// it fills quietly, and the result positions it decides.
export const step = (title, say, work, { fill = [], decides = [] } = {}) => ({
  title,
  say,
  work,
  fill,
  decides,
});

// Runs of steps that do the same thing, by key, as one step each that opens into its parts; and
// if there are still more than the walk has room for, neighbouring runs together, told by what.
function runs(parts, room, tell, mixed) {
  let groups = [];
  for (const part of parts) {
    const last = groups.at(-1);
    if (last && last[0].key === part.key) last.push(part);
    else groups.push([part]);
  }
  if (groups.length > room) {
    const size = Math.ceil(groups.length / room);
    groups = Array.from({ length: Math.ceil(groups.length / size) }, (_, i) =>
      groups.slice(i * size, i * size + size).flat(),
    );
  }
  return groups.map((group) => {
    if (group.length === 1) return group[0];
    const [from, last] = [group[0].p, group.at(-1).p];
    const same = group.every((part) => part.key === group[0].key);
    const [title, say] = (same ? tell : mixed)(group, () => span(from, last));
    const merged = step(
      title,
      say,
      group.flatMap((part) => part.work),
      {
        fill: group.flatMap((part) => part.fill),
        decides: group.flatMap((part) => part.decides),
      },
    );
    merged.parts = group;
    return merged;
  });
}

// The adder from position 32 to 2: rows a and b into row r, carries in row c. Each position is a
// part; runs of positions with the same carries and result are one step.
function ripple(words, carries, [a, b, r], room) {
  const parts = [];
  for (let p = 32; p >= 2; --p) {
    const cin = p === 32 ? "F" : at(carries, p);
    const cout = at(carries, p - 1);
    const goes =
      cout === "F"
        ? ["no carry goes on."]
        : p === 2
          ? ["a carry goes out of position ", position(2), "."]
          : ["a carry goes on to position ", position(p - 1), "."];
    const part = step(
      ["Position ", position(p)],
      [
        `${at(words[0], p)} and ${at(words[1], p)}` +
          `${cin === "T" ? ", with a carry in," : " with no carry in"} ` +
          `give the result flag ${at(words[2], p)}, and `,
        ...goes,
      ],
      [a, b, "c", r].map((row) => [row, [p]]),
      { fill: [["c", p === 32 ? [32, 31] : [p - 1]]], decides: [p] },
    );
    part.p = p;
    part.key = cin + cout + (cin === "F" && cout === "F" ? "" : at(words[2], p));
    parts.push(part);
  }
  return runs(
    parts,
    room,
    ([first], where) => {
      const [cin, cout, flag] = first.key;
      const comes = cin === "T" ? "a carry comes in" : "no carry comes in";
      const goes = cout === "T" ? "a carry goes on" : cin === "T" ? "it stops" : "none goes on";
      const each = flag
        ? `each result flag is ${flag}.`
        : "each result flag is T where exactly one of the two flags is T.";
      return [
        [...where(), `: ${comes} and ${goes}`],
        [`${comes[0].toUpperCase()}${comes.slice(1)} and ${goes}; ${each}`],
      ];
    },
    (group, where) => [
      where(),
      [
        "Column by column, each result flag is T where one or three of the two flags and the " +
          "carry in are T, and a carry goes on where two or three are.",
      ],
    ],
  );
}

const magnitudes = (add) => [
  n(add.magnitudes[0], "magnitude"),
  " and ",
  n(add.magnitudes[1], "magnitude"),
];

function sumWalk(add, difference = null) {
  const [first, second] = add.operands;
  const rows = [];
  const row = (key, label, word, more) => rows.push({ key, label, word, ...more });
  const steps = [];
  const notes = [
    ...zeroNote(first, "The first number"),
    ...zeroNote(second, difference ? "The second number, its sign inverted," : "The second number"),
  ];
  if (difference) {
    row("typed", "Second number", difference.word);
    steps.push(
      step(
        ["The second sign is inverted"],
        [
          "The difference ",
          n(difference.values[0], "first value"),
          " minus ",
          n(difference.values[1], "second value"),
          " is worked as a sum: the second number's sign flag is inverted, which makes it ",
          n(add.values[1], "second operand"),
          ".",
          ...notes,
        ],
        [
          ["typed", [1]],
          ["b", [1]],
        ],
        {
          fill: [
            ["typed", WORD],
            ["a", WORD],
            ["b", WORD],
          ],
        },
      ),
    );
  }
  const say = (...parts) => [...parts, ...(difference ? [] : notes)];
  const fill = [
    ["a", WORD],
    ["b", WORD],
  ];
  const secondLabel = difference ? "Second, sign inverted" : "Second number";
  const lost = add.path === "equal" && add.carries[0] === "T";
  if (add.path === "cancel") {
    row("a", "First number", first);
    row("b", secondLabel, second);
    row("r", "Result", add.result, { rule: true });
    steps.push(
      step(
        ["They cancel"],
        say(
          "The signs differ and the magnitudes are equal, ",
          ...magnitudes(add),
          ": they cancel. The result is ",
          n(add.resultValue, "result"),
          ", with the sign F. Quern says: ",
          element("q", {}, add.messages[0]),
        ),
        [["r", WORD]],
        { fill, decides: WORD },
      ),
    );
  } else if (add.path === "equal") {
    row("c", "Carries", add.carries, { mark: carryMark });
    row("a", "First number", first);
    row("b", secondLabel, second);
    row("r", "Result", add.result, {
      rule: true,
      out: lost && { letters: "T", words: "the carry out of position 2, lost" },
    });
    steps.push(
      step(
        ["The signs"],
        say(
          `Both signs are ${sign(first[0])}: the magnitudes `,
          ...magnitudes(add),
          " go through the adder, and the result keeps the sign.",
        ),
        [
          ["a", [1]],
          ["b", [1]],
          ["r", [1]],
        ],
        { fill, decides: [1] },
      ),
      ...ripple([first, second, add.result], add.carries, ["a", "b", "r"], 12 - steps.length - 2),
    );
  } else {
    const firstLarger = at(first, add.larger) === "T";
    const larger = firstLarger ? first : second;
    const { p: P, complemented, incremented } = add;
    // Where the added 1 comes to rest: the lowest F of the inverted flags, or out of the word.
    const rest = complemented.lastIndexOf("F") + 1;
    const out = rest < 2;
    const extra = P > 2 ? add.beforeDrop.indexOf("T", 1) + 1 : 0;
    const thrown = { letters: "T", words: "the extra 1, out of the word, dropped" };
    row("a", "First number", first);
    row("b", secondLabel, second);
    row("s", "Smaller, inverted", complemented, {
      mark: (p) => p >= P && { kind: "picked", words: "inverted" },
    });
    row("c", "Carries", add.carries, { mark: carryMark });
    row("l", "Larger", larger);
    row("i", "Inverted, plus 1", incremented, { out: out && thrown });
    row("m", "Adder's sum", add.beforeDrop, {
      rule: true,
      out: P === 2 && !out && { letters: "T", words: "the extra 1, the carry out, dropped" },
    });
    row("r", "Result", add.result);
    steps.push(
      step(
        ["The larger magnitude"],
        say(
          "The signs differ: the smaller magnitude is taken from the larger. The magnitudes ",
          ...magnitudes(add),
          " first differ at position ",
          position(add.larger),
          `: the ${firstLarger ? "first" : "second"} has T there, so it is the larger.`,
        ),
        [
          ["a", positions(2, add.larger)],
          ["b", positions(2, add.larger)],
        ],
        { fill: [...fill, ["l", WORD]] },
      ),
      step(
        ["The smaller, inverted"],
        [
          "From position ",
          position(P),
          ", where the larger one's first T stands, to position ",
          position(32),
          ", the smaller one's flags are inverted: T becomes F and F becomes T",
          ...(out || rest < P ? [" (the smaller magnitude is 0, so every one becomes T)"] : []),
          ". They now stand for ",
          n(add.complementedValue, "inverted"),
          ".",
        ],
        [["s", positions(P, 32)]],
        { fill: [["s", WORD]] },
      ),
      step(
        ["Plus 1"],
        [
          "1 is added at position ",
          position(32),
          ...(rest === 32
            ? [": its flag was F, so it becomes T: "]
            : [
                ": ",
                ...(rest === 31
                  ? ["its flag was T and becomes F"]
                  : [
                      "positions ",
                      position(out ? 2 : rest + 1),
                      " to ",
                      position(32),
                      " were T and become F",
                    ]),
                ...(out
                  ? [
                      ", and the 1 carries out of the word: it is the extra 1, dropped, and " +
                        "what is left stands for ",
                    ]
                  : [", and the 1 carries on to position ", position(rest), ", which becomes T: "]),
              ]),
          n(add.incrementedValue, "plus one"),
          ".",
        ],
        [["i", out ? [0, ...MAGNITUDE] : positions(rest, 32)]],
        { fill: [["i", WORD]] },
      ),
      ...ripple([larger, incremented, add.beforeDrop], add.carries, ["l", "i", "m"], 12 - 6),
      step(
        ["The extra 1"],
        P > 2
          ? [
              "The adding made ",
              n(add.beforeDropValue, "before the drop"),
              ": one 1 too many, at position ",
              position(extra),
              ". It is dropped, and what is left is the difference of the magnitudes.",
            ]
          : out
            ? ["The extra 1 already left the word when 1 was added: nothing more is dropped."]
            : ["The extra 1 leaves the word as the carry out of position ", position(2), "."],
        P > 2 ? [["m", [extra], struck("the extra 1, dropped")]] : [[out ? "i" : "m", [0]]],
        { decides: extra > 0 ? [extra] : [] },
      ),
    );
  }
  if (add.path !== "cancel") {
    steps.push(
      step(
        ["The result"],
        [
          ...(lost
            ? [
                "The carry out of position ",
                position(2),
                " has no place in the word: it is lost, so Quern says ",
                element("q", {}, add.messages[0]),
                " The word keeps ",
              ]
            : [
                add.path === "opposite"
                  ? "The result takes the larger one's sign: "
                  : "The result is ",
              ]),
          n(add.resultValue, "result"),
          ".",
          ...zeroNote(add.result, "The result"),
        ],
        [["r", lost ? [0, ...WORD] : WORD]],
        { decides: add.path === "opposite" ? [1] : [] },
      ),
    );
  }
  return sheet(rows, steps);
}

// Today's processors' sum: the two's complement words through the adder over all 32
// positions, the sign's too, and whether it fits: the carry into the sign against the carry out.
export function twosSumWalk(today) {
  const { carries, carryOut, word, value, overflowed } = today.sum;
  const operands = today.words;
  const rows = [];
  const row = (key, label, flags, more) => rows.push({ key, label, word: flags, ...more });
  row("c", "Carries", carries, {
    mark: (p, letter) =>
      letter === "T" && {
        kind: "carry",
        words: p === 1 ? "a carry into the sign" : "a carry into this position",
      },
  });
  row("a", "First number", operands[0]);
  row("b", "Second number", operands[1]);
  row("r", "Sum", word, {
    rule: true,
    out: carryOut && { letters: "T", words: "the carry out of the sign, dropped" },
  });
  const cin = at(carries, 1);
  const steps = [
    step(
      ["Two's complement"],
      [
        "Today's processors keep ",
        n(today.values[0], "first value"),
        " and ",
        n(today.values[1], "second value"),
        " in two's complement: a negative number is its magnitude inverted, plus 1. The " +
          "adder takes the words as they are, the sign's position like the others.",
      ],
      [
        ["a", WORD],
        ["b", WORD],
      ],
    ),
    ...ripple([...operands, word], carries, ["a", "b", "r"], 9),
    step(
      ["Position ", position(1), ", the sign"],
      [
        `${at(operands[0], 1)} and ${at(operands[1], 1)}` +
          `${cin === "T" ? ", with a carry in," : " with no carry in"} give the sign flag ` +
          `${at(word, 1)}, and `,
        carryOut ? "a carry goes out of the word: it is dropped." : "no carry goes out.",
      ],
      [
        ["a", [1]],
        ["b", [1]],
        ["c", [1]],
        ["r", carryOut ? [0, 1] : [1]],
      ],
      { decides: [1] },
    ),
    step(
      ["Does it fit?"],
      [
        `The carry into the sign is ${cin} and the carry out of it is ${carryOut ? "T" : "F"}: `,
        overflowed
          ? "they differ, so the sum does not fit 32 flags: two numbers of one sign gave one of " +
            "the other. It wraps around to "
          : "they agree, so the sum fits: ",
        n(value, "result"),
        ".",
      ],
      [
        ["c", [1]],
        ["r", WORD],
      ],
    ),
  ];
  return sheet(rows, steps);
}

function productWalk(product, value) {
  const [first, multiplier] = product.operands;
  const rows = [
    { key: "a", label: "First number", word: first },
    { key: "m", label: "Multiplier", word: multiplier },
  ];
  const parts = product.steps.map((made, i) => {
    const p = made.position;
    if (at(multiplier, p) === "F") {
      const part = step(
        ["Position ", position(p), ": F"],
        ["The multiplier's flag is F: nothing is added."],
        [["m", [p]]],
      );
      return Object.assign(part, { p, key: "F" });
    }
    const places = 32 - p;
    const gone = first.slice(1, places);
    const lostFlags = gone.includes("T") && { letters: gone, words: "moved out of the word, lost" };
    rows.push(
      {
        key: `p${p}`,
        label: `Partial product, position ${p}`,
        word: made.partial,
        out: lostFlags,
        mark: (q) => q === 1 && { kind: "struck", words: "position 1: never added" },
      },
      {
        key: `s${p}`,
        label: `Running sum, position ${p}`,
        word: made.product,
        out: made.carried && { letters: "T", words: "a carry out of the word, lost" },
      },
    );
    const was = i > 0 ? product.steps[i - 1].product : made.product.replace(/T/g, "F");
    const part = step(
      ["Position ", position(p), ": T"],
      [
        "The multiplier's flag is T: the first number ",
        places === 0 ? "as it is" : `moved ${places} ${places === 1 ? "place" : "places"}`,
        ", ",
        n(made.partialValue, "partial", p),
        ", is added to the running sum ",
        n(made.beforeValue, "running sum before", p),
        ", which makes ",
        n(made.productValue, "running sum after", p),
        ".",
        ...(made.overflowed
          ? [
              " Part of it did not fit in the word: ",
              n(made.lostValue, "lost", p),
              " was lost, and Quern printed its out-of-range message.",
            ]
          : []),
      ],
      [
        ["m", [p]],
        [`p${p}`, [0, ...WORD]],
        [`s${p}`, [0, ...MAGNITUDE]],
      ],
      { decides: MAGNITUDE.filter((q) => at(made.product, q) !== at(was, q)) },
    );
    return Object.assign(part, { p, key: `T${made.overflowed}`, made });
  });
  rows.push({ key: "r", label: "Product", word: product.result, rule: true });
  const sumAfter = (group) => {
    const made = group.findLast((part) => part.made)?.made;
    return made
      ? [" The running sum is then ", n(made.productValue, "running sum after", made.position), "."]
      : [];
  };
  const lostSay = (group) =>
    group.some((part) => part.made?.overflowed)
      ? [
          " Where part of it did not fit in the word, it was lost, and Quern printed its " +
            "out-of-range message.",
        ]
      : [];
  const steps = [
    step(
      ["The sign"],
      [
        `The signs are ${first[0]} and ${multiplier[0]}: the product's sign is T when exactly ` +
          `one of them is T, so it is ${product.result[0]}.`,
        ...zeroNote(first, "The first number"),
        ...zeroNote(multiplier, "The second number"),
      ],
      [
        ["a", [1]],
        ["m", [1]],
        ["r", [1]],
      ],
      {
        fill: [
          ["a", WORD],
          ["m", WORD],
        ],
        decides: [1],
      },
    ),
    ...runs(
      parts,
      10,
      (group, where) =>
        group[0].key === "F"
          ? [[...where(), ": F"], ["The multiplier's flags are F: nothing is added."]]
          : [
              [...where(), ": T"],
              [
                "The multiplier's flags are T: at each, the first number, moved one place " +
                  "further, is added to the running sum.",
                ...sumAfter(group),
                ...lostSay(group),
              ],
            ],
      (group, where) => [
        where(),
        [
          "Where the multiplier's flag is T, the first number, moved into place, is added to " +
            "the running sum; where it is F, nothing is added.",
          ...sumAfter(group),
          ...lostSay(group),
        ],
      ],
    ),
    step(
      ["The product"],
      [
        "With its sign, the product is ",
        n(value, "result"),
        ".",
        ...zeroNote(product.result, "The product"),
      ],
      [["r", MAGNITUDE]],
    ),
  ];
  return sheet(rows, steps);
}

function realWalk(real, word) {
  const lead = real.leadingOne;
  const rows = [
    { key: "w", label: "The word", word },
    { key: "f", label: "As a float", word: real.pattern, mark: patternField },
  ];
  if (lead === null) {
    return sheet(rows, [
      step(
        ["Zero"],
        [
          "The magnitude is 0: every flag of the pattern is F but the sign, which is copied.",
          ...zeroNote(word, "The word"),
        ],
        [
          ["w", WORD],
          ["f", WORD],
        ],
        { decides: WORD },
      ),
    ]);
  }
  const kept = Math.min(23, 32 - lead);
  rows[0].mark = (p) => p === lead && { kind: "lead", words: "the first T" };
  const steps = [
    step(
      ["The first T"],
      [
        `The sign is copied: ${word[0]}. The first T of the magnitude stands at position `,
        position(lead),
        ", worth 2 to the ",
        n(real.weight, "weight"),
        ".",
      ],
      [
        ["w", [1, lead]],
        ["f", [1]],
      ],
      { fill: [["w", WORD]], decides: [1] },
    ),
    step(
      ["The exponent"],
      [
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
      [["f", positions(2, 9)]],
      { decides: positions(2, 9) },
    ),
    step(
      ["The fraction"],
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
      [
        ["w", kept ? positions(lead + 1, lead + kept) : []],
        ["f", positions(10, 32)],
      ],
      { decides: positions(10, 32) },
    ),
  ];
  if (real.dropped) {
    steps.push(
      step(
        ["What is dropped"],
        [
          "The flags after those, positions ",
          position(lead + 24),
          " to ",
          position(32),
          ", do not fit: they are dropped. The pattern cuts them off; it does not round.",
        ],
        [["w", positions(lead + 24, 32), struck("dropped")]],
      ),
    );
  }
  steps.push(
    step(
      ["What the pattern stands for"],
      [
        "The pattern stands for ",
        n(real.patternValue, "pattern value"),
        real.dropped ? ", where the word was " : ", exactly the word's value, ",
        n(real.value, "value"),
        ".",
      ],
      [["f", WORD]],
    ),
  );
  return sheet(rows, steps);
}

// A walk's steps, each knowing its sheet's rows and its walk, so that it can be shown alone.
export function sheet(rows, steps) {
  for (const s of steps)
    for (const one of [s, ...(s.parts ?? [])])
      Object.assign(one, { rows, walk: steps, group: one === s ? null : s });
  return Object.assign(steps, { rows });
}

// The sheet after step k of a walk's list: every cell the steps so far filled, those of step k
// lit, unless the whole sheet is shown finished.
function gridAt(name, list, k, finished = false) {
  const filled = new Map();
  const marks = new Map();
  const lit = new Map();
  const get = (map, key) => map.get(key) ?? map.set(key, new Map()).get(key);
  list.slice(0, k + 1).forEach((s, i) => {
    for (const [key, ps] of s.fill) for (const p of ps) get(filled, key).set(p, true);
    for (const [key, ps, mark] of s.work) {
      for (const p of ps) {
        get(filled, key).set(p, true);
        if (mark) get(marks, key).set(p, mark);
        if (i === k && !finished) get(lit, key).set(p, true);
      }
    }
  });
  return columnGrid(
    `The sheet of ${name}`,
    list.rows.map((row) => ({
      ...row,
      shown: (p) => Boolean(filled.get(row.key)?.has(p)),
      lit: (p) => Boolean(lit.get(row.key)?.has(p)),
      mark: (p, letter) => marks.get(row.key)?.get(p)?.() ?? row.mark?.(p, letter),
    })),
  );
}

const heading = (s, number, count) => element("h5", {}, `Step ${number} of ${count}: `, ...s.title);

function stepView(name, list, k, extra = []) {
  const s = list[k];
  return element(
    "div",
    { class: "walk-step" },
    heading(s, k + 1, list.length),
    element(
      "div",
      { class: "walk-body" },
      gridAt(name, list, k),
      element("div", { class: "walk-say" }, element("p", {}, ...s.say), ...extra),
    ),
  );
}

// One step of a walk, alone, with its sheet as the walk has it then.
export function stepBlock(s, number, count) {
  const list = Object.assign([...s.walk], { rows: s.rows });
  const view = stepView("this walk", list, s.walk.indexOf(s.group ?? s));
  view.querySelector("h5").replaceWith(heading(s, number, count));
  return view;
}

const button = (text, more) => element("button", { type: "button", ...more }, text);
const PACES = [
  ["2000", "Slow: a step in 2 seconds"],
  ["1000", "A step a second"],
  ["500", "Fast: 2 steps a second"],
];

// One walk: the step shown, "Step N of M", the buttons, Play, the arrow keys while it has the
// focus, and "Show all steps". A step change is said once, by the live line. Focus that would
// fall from a button that disables or goes stays in the walk.
export function walk(name, steps) {
  let list = steps;
  let at = 0;
  let all = false;
  let timer = 0;
  const shown = element("div", { class: "walk-shown" });
  const said = element("p", { class: "sr", role: "status" });
  const previous = button("Previous step");
  const play = button("Play");
  const next = button("Next step");
  const everything = button("Show all steps", { "aria-pressed": "false" });
  const pace = element(
    "select",
    {},
    ...PACES.map(([ms, text]) => element("option", { value: ms }, text)),
  );
  pace.value = "1000";
  const box = element(
    "section",
    { class: "walk", "aria-label": `Walk through ${name}`, tabindex: "0" },
    element(
      "p",
      { class: "walk-buttons" },
      previous,
      play,
      next,
      everything,
      element("label", {}, "Pace ", pace),
    ),
    shown,
    said,
  );
  const stop = () => {
    clearInterval(timer);
    timer = 0;
    play.textContent = "Play";
  };
  const swap = (to, from, length, k) => {
    list = Object.assign([...list.slice(0, from), ...to, ...list.slice(from + length)], {
      rows: steps.rows,
    });
    go(k, false, true);
  };
  const show = (announce) => {
    const had = box.contains(document.activeElement) ? document.activeElement : null;
    previous.disabled = all || at === 0;
    next.disabled = play.disabled = all || at === list.length - 1;
    everything.setAttribute("aria-pressed", String(all));
    const s = list[at];
    const extra = [];
    if (s.parts) {
      const open = button(`Open these ${s.parts.length} positions one by one`);
      open.addEventListener("click", () => swap(s.parts, at, 1, at));
      extra.push(open);
    } else if (s.group) {
      const from = list.indexOf(s.group.parts[0]);
      const close = button("Close them into one step");
      close.addEventListener("click", () => swap([s.group], from, s.group.parts.length, from));
      extra.push(close);
    }
    shown.replaceChildren(
      all
        ? element(
            "div",
            { class: "walk-step" },
            gridAt(name, list, list.length - 1, true),
            element(
              "ol",
              {},
              ...list.map((one, i) =>
                element("li", {}, heading(one, i + 1, list.length), element("p", {}, ...one.say)),
              ),
            ),
          )
        : stepView(name, list, at, extra),
    );
    showLit(shown.querySelector(".grid-box"));
    if (had && (had.disabled || !had.isConnected)) {
      const to = [at === list.length - 1 ? previous : next, previous, next].find(
        (b) => !b.disabled,
      );
      (to ?? box).focus();
    }
    if (announce) {
      const text = all ? `All ${list.length} steps shown.` : shown.querySelector("h5").textContent;
      said.replaceChildren(element("span", {}, text));
    }
  };
  function go(to, playing = false, force = false) {
    if (!playing) stop();
    if (all || to < 0 || to >= list.length || (to === at && !force)) return;
    at = to;
    show(true);
  }
  const start = () => {
    clearInterval(timer);
    timer = setInterval(() => {
      if (!box.isConnected) return stop(); // the run's walks were replaced
      go(at + 1, true);
      if (at === list.length - 1) stop();
    }, Number(pace.value));
    play.textContent = "Pause";
  };
  previous.addEventListener("click", () => go(at - 1));
  next.addEventListener("click", () => go(at + 1));
  play.addEventListener("click", () => (timer ? stop() : start()));
  pace.addEventListener("change", () => timer && start());
  everything.addEventListener("click", () => {
    stop();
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
    difference: sumWalk(all.difference, { values: all.values, word: all.words[1] }),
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
