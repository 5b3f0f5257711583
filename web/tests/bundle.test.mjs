// The page's script is esbuild's bundle of src/main.js and nothing else: made again here, it is
// the very script the page carries, and the source map beside the page lists every module of
// src/ (and the error texts) with its text, so a browser's debugger shows the modules as they
// are. The runtime the page carries is emscripten's, beside the page, as esbuild minifies it, and
// its styles are quern.css, minified by esbuild too. Its HTML keeps every blank a browser shows.
//
//   QUERN_PAGE=build/web/quern.html node --test web/tests/bundle.test.mjs
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { collapseBlanks } from "../tools/blanks.mjs";
import { SCRIPT_MAP, bundleScript, minifyRuntime, minifyStyles } from "../tools/bundle.mjs";

const PAGE = resolve(process.env.QUERN_PAGE);
const SOURCES = fileURLToPath(new URL("../src/", import.meta.url));
// The error texts the page's folder starts with, which the script carries.
const TEXTS = fileURLToPath(new URL("../../run/ZEMTI.VRX", import.meta.url));
const STYLES = fileURLToPath(new URL("../quern.css", import.meta.url));

const carried = (id) =>
  readFileSync(PAGE, "utf8").match(new RegExp(`<script id="${id}">([\\s\\S]*?)</script>`))[1];

test("the page's script is the bundler's, and names its map", async () => {
  const { script } = await bundleScript(join(SOURCES, "main.js"), dirname(PAGE));
  assert.ok(carried("quern-script") === script, "the script is not esbuild's bundle of main.js");
  assert.match(carried("quern-script"), new RegExp(`\\n//# sourceMappingURL=${SCRIPT_MAP}\\n$`));
});

test("the map beside the page lists every module, each with its text", () => {
  const map = JSON.parse(readFileSync(join(dirname(PAGE), SCRIPT_MAP), "utf8"));
  const listed = map.sources.map((source) => resolve(dirname(PAGE), source));
  const modules = readdirSync(SOURCES)
    .filter((name) => name.endsWith(".js"))
    .map((name) => join(SOURCES, name))
    .concat(TEXTS);
  assert.deepEqual([...listed].sort(), modules.sort());
  listed.forEach((path, i) => assert.equal(map.sourcesContent[i], readFileSync(path, "utf8")));
});

test("the page's runtime is emscripten's, minified", async () => {
  const runtime = await minifyRuntime(readFileSync(join(dirname(PAGE), "quern.js"), "utf8"));
  assert.ok(carried("quern-runtime") === runtime, "the runtime is not esbuild's minification");
});

test("the page's styles are quern.css, minified", async () => {
  const styles = await minifyStyles(readFileSync(STYLES, "utf8"));
  const carried = readFileSync(PAGE, "utf8").match(/<style>([\s\S]*?)<\/style>/)[1];
  assert.ok(carried === styles, "the styles are not esbuild's minification of quern.css");
});

test("the page's HTML loses only the blanks no browser shows", () => {
  const cases = [
    [
      "indentation and line ends",
      "<p>\n    one  two\n  three</p>\n\n  <p>",
      "<p>\none two\nthree</p>\n<p>",
    ],
    [
      "blanks between a tag's attributes",
      '<input id="a"\n       class="b"  disabled>',
      '<input id="a" class="b" disabled>',
    ],
    [
      "blanks in attributes' values",
      "<meta content=\"a  b\n c\" name='x  y'>",
      "<meta content=\"a  b\n c\" name='x  y'>",
    ],
    [
      "a preformatted block",
      "<div>\n  <pre>  T F\n\n  F T</pre>\n</div>",
      "<div>\n<pre>  T F\n\n  F T</pre>\n</div>",
    ],
    ["a preformatted block's own tag", '<pre  class="a">x  y</pre>', '<pre  class="a">x  y</pre>'],
    [
      "text areas, scripts and styles",
      "<textarea> a </textarea> <script> b  c </script>",
      "<textarea> a </textarea> <script> b  c </script>",
    ],
    ["a no-break space", "a \u00a0 b", "a \u00a0 b"],
  ];
  for (const [what, html, collapsed] of cases) assert.equal(collapseBlanks(html), collapsed, what);
});
