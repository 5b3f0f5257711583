// Words in columns, as arithmetic is written on paper: one table with a column for each of the
// word's 32 positions (position 1, the sign, at the left), a row for each word, and where a row
// has flags that left the word, a column outside it on the left. Cells are text, never HTML.
import { element, weightOf } from "./flags.js";

// A row: { label, word, rule, out, shown, lit, mark }. word is its 32 letters; rule draws the
// line above a result; out is { letters, words }, the flags outside the word, struck, and what
// they are. shown(p) says whether position p (0 for outside) is filled yet, empty if not; lit(p)
// whether it is the one being worked now; mark(p, letter) may give a cell { kind, words }: a
// class, and the words that say it to those who cannot see it.
export function columnGrid(label, rows) {
  const outside = rows.some((row) => row.out);
  const head = element("tr", {}, element("td", {}));
  const lit = new Set();
  const table = element("table", { class: "grid" }, element("thead", {}, head));
  const body = element("tbody");
  for (const row of rows) {
    const { word, shown = () => true, mark = () => null } = row;
    const cells = [element("th", { scope: "row" }, row.label)];
    if (outside) {
      const out = row.out && shown(0) ? row.out : null;
      cells.push(
        element(
          "td",
          { class: out ? "out struck" : "out" },
          ...(out ? [out.letters, element("span", { class: "sr" }, `, ${out.words}`)] : []),
        ),
      );
    }
    [...word].forEach((letter, i) => {
      const p = i + 1;
      if (!shown(p)) {
        cells.push(element("td", {}));
        return;
      }
      const marked = mark(p, letter);
      const on = row.lit?.(p);
      if (on) lit.add(p);
      const kinds = [letter === "F" ? "zero" : "one", marked?.kind, on && "lit"];
      cells.push(
        element(
          "td",
          { class: kinds.filter(Boolean).join(" ") },
          letter,
          ...(marked ? [element("span", { class: "sr" }, `, ${marked.words}`)] : []),
        ),
      );
    });
    body.append(element("tr", row.rule ? { class: "rule" } : {}, ...cells));
  }
  if (outside) head.append(element("th", { scope: "col", class: "out" }, "out"));
  for (let p = 1; p <= 32; ++p) {
    head.append(
      element(
        "th",
        { scope: "col", ...(lit.has(p) ? { class: "lit" } : {}) },
        String(p),
        element("span", { class: "sr" }, `, ${weightOf(p)}`),
      ),
    );
  }
  table.append(body);
  // On a narrow screen the table scrolls inside this box, which the keyboard can reach.
  return element(
    "div",
    { class: "grid-box", role: "region", "aria-label": label, tabindex: "0" },
    table,
  );
}

// Brings the lit columns of a grid in the page into view within its box, not moving the page.
export function showLit(box) {
  const cell = box.querySelector("td.lit");
  if (!cell) return;
  const label = box.querySelector("tbody th").offsetWidth;
  const left = cell.offsetLeft - label;
  const right = cell.offsetLeft + cell.offsetWidth - box.clientWidth;
  if (left < box.scrollLeft || right > box.scrollLeft) box.scrollLeft = Math.max(0, left - 16);
}
