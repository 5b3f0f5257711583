// Makes quern.html, the page in one file: the template with the styles (minified by esbuild), the
// guide, the page's script (esbuild's bundle of src/main.js and its imports, tools/bundle.mjs),
// emscripten's runtime (minified by esbuild) and the program's WebAssembly inline, and a policy
// that allows exactly those scripts and styles by their SHA-256 hashes. The HTML, the guide's
// too, goes without the blanks no browser shows (tools/blanks.mjs). The script's source map is
// written beside the page, and is not part of it.
//
//   node make-page.mjs OUT TEMPLATE STYLE GUIDE RUNTIME WASM ENTRY
//
// GUIDE is the guide as HTML (cmark-gfm's): its headings go one level down, under the page's
// own, and each gets an id, guide-SLUG, for the page's links.
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { deflateRawSync } from "node:zlib";
import { SCRIPT_MAP, bundleScript, minifyRuntime, minifyStyles } from "./bundle.mjs";
import { collapseBlanks } from "./blanks.mjs";

const [out, template, style, guide, runtime, wasm, entry] = process.argv.slice(2);
const read = (path) => readFileSync(path, "utf8");

function guideSections(html) {
  const slug = (text) =>
    text
      .replace(/<[^>]*>/g, "")
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, "-")
      .replace(/^-|-$/g, "");
  // The guide's comments, which name the examples its sessions quote, are no reader's.
  return html
    .replace(/<!-- raw HTML omitted -->\n?/g, "")
    .replace(/<h([1-5])>(.*?)<\/h\1>/g, (_, level, text) => {
      const lower = Number(level) + 1;
      return `<h${lower} id="guide-${slug(text)}">${text}</h${lower}>`;
    });
}

const hash = (text) => `'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`;

const css = await minifyStyles(read(style));
const { script, map } = await bundleScript(entry, dirname(out));
const program = await minifyRuntime(read(runtime));
for (const [name, text] of [
  ["the styles", css],
  ["the script", script],
  ["the runtime", program],
]) {
  if (/<\/(script|style)/i.test(text)) throw new Error(`${name} would end its element early`);
}
const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} ${hash(program)} 'wasm-unsafe-eval'`,
  `style-src ${hash(css)}`,
  "img-src data:",
  "connect-src 'none'",
  "form-action 'none'",
  "base-uri 'none'",
].join("; ");

const fills = {
  POLICY: policy,
  STYLE: css,
  GUIDE: collapseBlanks(guideSections(read(guide))),
  SCRIPT: script,
  RUNTIME: program,
  // Deflated, a quarter of the bytes to send; the page inflates them with the browser's own
  // DecompressionStream.
  WASM: deflateRawSync(readFileSync(wasm), { level: 9, memLevel: 9 }).toString("base64"),
};
const page = collapseBlanks(read(template)).replace(/\{\{([A-Z]+)\}\}/g, (_, name) => fills[name]);
writeFileSync(out, page);
writeFileSync(join(dirname(out), SCRIPT_MAP), map);
