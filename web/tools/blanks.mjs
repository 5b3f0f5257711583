// The page's HTML without the blanks no browser shows: its indentation and line ends.

// HTML's blanks, and no others: a no-break space is text.
const TAG_OR_BLANKS = /(<[^>]*>)|[ \t\n\f\r]+/g;
const QUOTED_OR_BLANKS = /("[^"]*"|'[^']*')|[ \t\n\f\r]+/g;
// The elements whose blanks are their text.
const KEPT = /(<(pre|textarea|script|style)\b[\s\S]*?<\/\2>)/i;

// The HTML with each run of blanks as one: a line end where the run holds one, else a space. In
// text and between elements a run shows as one blank wherever the page's styles collapse blanks,
// so only <pre>, <textarea>, <script> and <style> keep theirs, and attributes' quoted values.
export function collapseBlanks(html) {
  const inTag = (tag) => tag.replace(QUOTED_OR_BLANKS, (run, quoted) => quoted ?? " ");
  const one = (run) => (run.includes("\n") ? "\n" : " ");
  // split gives each kept element, then its name, between the parts to collapse.
  return html
    .split(KEPT)
    .map((part, i) => {
      if (i % 3 === 1) return part;
      if (i % 3 === 2) return "";
      return part.replace(TAG_OR_BLANKS, (run, tag) => (tag ? inTag(tag) : one(run)));
    })
    .join("");
}
