// A word's 32 flags as the page lays them out: a list read position by position, in one row on
// a wide screen and two rows of 16 on a narrow one. Every cell is text, never HTML.

// What one word holds.
export const INT_MIN = -2147483648;
export const INT_MAX = 2147483647;
export const inRange = (n) => n >= INT_MIN && n <= INT_MAX;

export function element(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes || {})) node.setAttribute(name, value);
  node.append(...children);
  return node;
}

// A position's weight in words: the sign, or the power of two it stands for.
export const weightOf = (position) =>
  position === 1 ? "the sign" : `weight 2 to the ${32 - position}`;

// The word's flags; mark(position, letter) may give a flag a kind (a class) and the words that
// say what the kind means, shown to those who cannot see colour. Where only(position) is false,
// the flag does not matter: its place stays, empty, so that the words below line up.
export function flagList(word, label, mark = () => null, only = () => true) {
  const list = element("ol", { class: "flags", "aria-label": label });
  [...word].forEach((letter, i) => {
    const position = i + 1;
    if (!only(position)) {
      list.append(element("li", { class: "off", "aria-hidden": "true" }, "\u00a0"));
      return;
    }
    const marked = mark(position, letter);
    const said = `position ${position}, ${weightOf(position)}: ${letter}`;
    const item = element(
      "li",
      { ...(marked ? { class: marked.kind } : {}), "data-position": position },
      element("span", { class: "pos", "aria-hidden": "true" }, String(position)),
      element(
        "span",
        { class: letter === "T" ? "bit" : "bit zero", "aria-hidden": "true" },
        letter,
      ),
      element("span", { class: "sr" }, marked ? `${said}, ${marked.words}` : said),
    );
    if (marked && marked.letter) {
      item.append(element("span", { class: "field", "aria-hidden": "true" }, marked.letter));
    }
    list.append(item);
  });
  return list;
}

// The fields of a float's pattern: sign, exponent and fraction, each marked by a letter too.
export function patternField(position) {
  if (position === 1) return { kind: "sign", words: "sign", letter: "s" };
  if (position <= 9) return { kind: "exponent", words: "exponent", letter: "e" };
  return { kind: "fraction", words: "fraction", letter: "f" };
}

// A link to a section of the guide inside the page.
export const guideLink = (section, text) => element("a", { href: `#guide-${section}` }, text);

// Negative zero: a T sign over a magnitude of 0, which stands for 0.
export const isNegativeZero = (word) => word === "T" + "F".repeat(31);
