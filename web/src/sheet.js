// The printed worksheet and its answer key: for each pair and result asked, its words in
// columns as arithmetic is written on paper, a row of 32 cells each, position 1 on the left.
// The worksheet leaves the cells to fill in; the key fills them, with the carries and, for a
// product, the partial products, all the program's own.
import { columnGrid } from "./columns.js";
import { element, patternField } from "./flags.js";

const BLANK = " ".repeat(32);
const FLOAT = (kind) => kind.endsWith("float");

const NAMES = { sum: "The sum", difference: "The difference", product: "The product" };

// A result on today's processors: the numbers in two's complement, a sum's carries, and the
// result's 32 flags.
function twosRows(base, all, key, given) {
  const today = all.today[base];
  const fill = (word) => (key ? word : BLANK);
  const rows = [
    ["First number", given || key ? all.today.words[0] : BLANK],
    ["Second number", given || key ? all.today.words[1] : BLANK],
  ];
  if (base === "sum") rows.unshift(["Carries", fill(today.carries)]);
  rows.push([NAMES[base], fill(today.word)]);
  return { rows, value: today.value, overflowed: today.overflowed, result: NAMES[base] };
}

// The rows of one exercise's grid: what the worksheet asks for, and, in the key, the working.
function sheetRows(kind, all, key, given) {
  if (kind.endsWith("-twos")) return twosRows(kind.replace("-twos", ""), all, key, given);
  const rounded = kind.endsWith("-rounded-float");
  const [first, second] = all.words;
  const numbers = [
    ["First number", given || key ? first : BLANK],
    ["Second number", given || key ? second : BLANK],
  ];
  const base = kind.replace(/(-rounded)?-float$/, "");
  const add = base === "product" ? null : all[base];
  const result = add ? add.result : all.product.result;
  const rows = [];
  if (FLOAT(kind)) rows.push(...numbers);
  else if (!key) {
    if (add) rows.push(["Carries", BLANK]);
    rows.push(...numbers);
  } else if (add) {
    if (base === "difference") numbers.push(["Second, its sign inverted", add.operands[1]]);
    if (add.path === "equal") rows.push(["Carries", add.carries], ...numbers);
    if (add.path === "cancel") rows.push(...numbers);
    if (add.path === "opposite") {
      const larger = add.operands[add.operands[0][add.larger - 1] === "T" ? 0 : 1];
      const from = (word, p) => " ".repeat(p - 1) + word.slice(p - 1);
      rows.push(
        ...numbers,
        ["Carries", add.carries],
        ["The larger magnitude", from(larger, 2)],
        ["Smaller, inverted, plus 1", from(add.incremented, add.p)],
        ["Adder's sum", from(add.beforeDrop, 2)],
      );
    }
  } else {
    rows.push(...numbers);
    for (const step of all.product.steps) {
      if (second[step.position - 1] !== "T") continue;
      const places = 32 - step.position;
      rows.push([`Moved ${places} place${places === 1 ? "" : "s"}`, " " + step.partial.slice(1)]);
    }
  }
  const name = NAMES[base];
  rows.push([name, key || FLOAT(kind) ? result : BLANK]);
  const real = (rounded ? all.today : all)[`${base}Real`];
  const float = rounded ? "As a rounded float" : "As a float";
  if (FLOAT(kind)) rows.push([float, key ? real.pattern : BLANK]);
  const value = !FLOAT(kind) ? real.value : rounded ? real.value : real.patternValue;
  // A sum overflows where a carry leaves the word; a difference of opposite signs never does.
  const overflowed = add
    ? add.path === "equal" && add.carries[0] === "T"
    : all.product.steps.some((step) => step.overflowed);
  return { rows, value, overflowed, result: name };
}

// A grid in the walks' columns, a cell empty where its row has a blank, a rule above the result;
// over a float's pattern, its fields' letters.
function sheetGrid(title, rows, result, float) {
  const fields = [...Array(32).keys()].map((i) => patternField(i + 1).letter).join("");
  const all = float ? [["Field", fields], ...rows] : rows;
  return columnGrid(
    title,
    all.map(([label, word]) => ({
      label,
      word,
      rule: label === result,
      shown: (p) => p > 0 && word[p - 1] !== " ",
    })),
  );
}

const INSTRUCTIONS = [
  "T is 1 and F is 0: write one letter in each cell.",
  "Position 1 is the sign: F for zero or positive, T for negative.",
  "Positions 2 to 32 hold the magnitude, worth 2^30 down to 1; a carry is a T over its column.",
];

// A page's height for exercises, in millimetres, on Letter, the shorter of A4 and Letter, and
// an exercise's, near enough: its title, answer line and space, and its grid's rows.
const PAGE_HEIGHT = 245;
const TITLE_HEIGHT = 35;
const heightOf = (rows, float) => 24 + 8 * (rows + (float ? 2 : 1));

// Fills the sheet with the exercises: each pair's results asked, numbered 1, 2, 3, or 1a, 1b
// where a pair has several; the key with the answers. A page holds two exercises, or one
// that fills it.
export function fillSheet(sheet, pairs, kinds, { key = false, given = false, steps, names }) {
  sheet.classList.toggle("blank", !key);
  sheet.replaceChildren(
    element("h2", {}, key ? "Quern: the answer key" : "Quern: predict each result, flag by flag"),
  );
  if (!key) {
    sheet.append(
      element("p", { class: "name-line" }, "Name: ", blankLine(), " Date: ", blankLine()),
      element("ul", { class: "instructions" }, ...INSTRUCTIONS.map((t) => element("li", {}, t))),
    );
  }
  let room = PAGE_HEIGHT - TITLE_HEIGHT;
  let onPage = 0;
  pairs.forEach((pair, i) => {
    const all = steps(pair);
    kinds.forEach((kind, k) => {
      const number = `${i + 1}${kinds.length > 1 ? String.fromCharCode(97 + k) : ""}`;
      const { rows, value, overflowed, result } = sheetRows(kind, all, key, given);
      const title = `${number}. ${capitalized(names[kind])} of ${pair[0]} and ${pair[1]}`;
      const answer = (text) => (key ? element("strong", {}, text) : blankLine());
      const height = heightOf(rows.length, FLOAT(kind));
      if (onPage === 2 || (onPage > 0 && height > room)) {
        sheet.lastElementChild.classList.add("page-end");
        [room, onPage] = [PAGE_HEIGHT, 0];
      }
      room -= height;
      onPage += 1;
      sheet.append(
        element(
          "section",
          { class: "exercise" },
          element("h3", {}, title),
          sheetGrid(title, rows, result, FLOAT(kind)),
          element(
            "p",
            { class: "blanks" },
            FLOAT(kind) ? "What the pattern stands for: " : "The answer in decimal: ",
            answer(String(value)),
            " Did it overflow? ",
            answer(overflowed ? "yes" : "no"),
          ),
        ),
      );
    });
  });
}

const capitalized = (text) => text[0].toUpperCase() + text.slice(1);
const blankLine = () => element("span", { class: "line" });
