// The results of a person's run, each word laid out for any screen, and in plain words what went
// wrong with an entry, or what an entry that was read in a surprising way became.
import {
  INT_MAX,
  INT_MIN,
  element,
  flagList,
  guideLink,
  isNegativeZero,
  patternField,
} from "./flags.js";
import { besideNumber, besideResult } from "./today_view.js";

const quote = (text) => `“${text}”`;
const WHICH = { first: "the first number", second: "the second number" };

// What each error the entry reader gives means for what was typed, and how to type it instead.
const MISTAKES = {
  94: () => "The input ended before a number was typed. Type two whole numbers, such as 5 and 3.",
  112: (typed, column) =>
    `Quern read a number, then found ${quote(typed.charAt(column - 1))} right after it, where ` +
    "only a space, a comma or a slash may follow. Type the number alone, such as 42, not 42abc.",
  113: () =>
    "Quern expected a whole number there, such as 42 or -7, and found no digit it could use " +
    "(or more than 30 digits). Type digits only, with a + or - in front if you like.",
  124: () => "The typed line could not be read.",
  126: () =>
    "A number before * says how many times to repeat the value after it, and 0 repeats " +
    "nothing. Type just the number, such as 42.",
  174: () =>
    `That is outside what one word can hold: ${INT_MIN} to ${INT_MAX}. Type a number ` +
    "inside that range.",
};

function explainFailure(failure, entries) {
  if (failure.unit !== "STDIN") {
    return (
      `Quern stopped with error ${failure.number}: its report, in the console above and in ` +
      "the report file, says what went wrong."
    );
  }
  const line = entries[failure.record - 1];
  const explain = MISTAKES[failure.number];
  if (line === undefined || explain === undefined) {
    return `Quern stopped with error ${failure.number} at the entry on line ${failure.record}.`;
  }
  const typed = `You typed ${quote(line.text)} as ${WHICH[line.prompt]}. `;
  return typed + explain(line.bytes, failure.position) + " Press Run again to try once more.";
}

// The traps of the entry syntax: an entry that is read, but not as it looks.
const TRAPS = [
  [/\*/, (value) => `a count and * repeat the value after them, so Quern read ${value}`],
  [/\d,/, (value) => `a comma ends a number, so Quern read ${value}`],
  [
    /\d[+-]\d/,
    (value) => `a + or - right after the digits starts a power of ten, so Quern read ${value}`,
  ],
  [/\d\.\d/, (value) => `the part after the point is dropped, so Quern read ${value}`],
  [/^\s*-0+(\D|$)/, () => "-0 is zero, and Quern's zero is always positive: its sign flag is F"],
  [
    /^\s*\S+[\s,/]+\S/,
    () => "Quern reads each number from a line of its own, and ignores the rest of the line",
  ],
];

function explainTraps(steps, entries) {
  const said = [];
  ["first", "second"].forEach((prompt, i) => {
    const line = entries.findLast((entry) => entry.prompt === prompt);
    if (line === undefined) return;
    for (const [pattern, tell] of TRAPS) {
      if (!pattern.test(line.text)) continue;
      said.push(`You typed ${quote(line.text)} as ${WHICH[prompt]}: ${tell(steps.values[i])}.`);
      break;
    }
  });
  if (said.length > 0) {
    said.push(guideLink("typing-entries-and-the-traps", "The guide lists these traps."));
  }
  return said;
}

// A word's block; negative zero, which prints as 0, is named, and for a number typed, where it
// came from.
function wordBlock(title, word, extra = [], typed = false) {
  const zero = isNegativeZero(word)
    ? [
        element(
          "p",
          {},
          "This is negative zero: the sign flag is T but the magnitude is 0, so it stands for 0" +
            (typed ? ". -2147483648 has no 31-bit magnitude, so Quern reads it as this. " : ". "),
          guideLink("negative-zero", "Negative zero, in the guide"),
        ),
      ]
    : [];
  return element(
    "div",
    { class: "word" },
    element("h3", {}, title),
    flagList(word, title),
    ...zero,
    ...extra,
  );
}

function resultBlock(name, word, real, messages, beside) {
  const said = messages.length
    ? [
        element(
          "p",
          {},
          "Quern said: ",
          element("q", {}, messages[0]),
          messages.length > 1 ? ` (${messages.length} times)` : "",
        ),
      ]
    : [];
  const pattern = [
    element("h4", {}, `${name} as a float: the pattern of ${real.value}`),
    flagList(real.pattern, `${name} as a float`, patternField),
    element(
      "p",
      {},
      "s: the sign, e: the exponent, f: the fraction. ",
      guideLink(
        "the-single-precision-pattern-field-by-field",
        `How to read the ${name.toLowerCase()}'s float pattern`,
      ),
    ),
  ];
  return wordBlock(`${name}: ${real.value}`, word, [...said, ...pattern, beside]);
}

// Shows what the run read and made, and explains a failure or a trap; entries are the lines
// the person typed, in order, each with the prompt it answered.
export function showResults(page, outcome, entries) {
  const { failure, steps } = outcome;
  const explained = failure
    ? [explainFailure(failure, entries)]
    : steps
      ? explainTraps(steps, entries)
      : [];
  page.explain.replaceChildren(...explained.map((text) => element("p", {}, text)));
  page.words.replaceChildren();
  if (steps === null) return;
  page.words.append(
    element(
      "p",
      {},
      "T is 1 and F is 0; position 1 is the sign. ",
      guideLink("the-word-sign-and-magnitude", "How to read a word"),
    ),
    wordBlock(`First number: ${steps.values[0]}`, steps.words[0], [besideNumber(steps, 0)], true),
    wordBlock(`Second number: ${steps.values[1]}`, steps.words[1], [besideNumber(steps, 1)], true),
    ...["Sum", "Difference", "Product"].map((name) => {
      const kind = name.toLowerCase();
      const { result, messages } = steps[kind];
      return resultBlock(name, result, steps[`${kind}Real`], messages, besideResult(steps, kind));
    }),
  );
}
