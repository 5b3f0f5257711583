// Makes quern.html, the page in one file: the template with the styles, the guide, the page's
// script (its modules joined in order into one), emscripten's runtime and the program's
// WebAssembly inline, and a policy that allows exactly those scripts and styles by their SHA-256
// hashes.
//
//   node make-page.mjs OUT TEMPLATE STYLE GUIDE RUNTIME WASM MODULE...
//
// GUIDE is the guide as HTML (cmark's): its headings go one level down, under the page's own,
// and each gets an id, guide-SLUG, for the page's links.
//
// The modules are ES modules, each importing only from those before it: joined, their imports
// are dropped and their exports become names of the one script's scope.
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { basename } from "node:path";
import { deflateRawSync } from "node:zlib";

const [out, template, style, guide, runtime, wasm, ...modules] = process.argv.slice(2);
const read = (path) => readFileSync(path, "utf8");

// What a learner's browser needs of a module: its code, without comments and indentation,
// which are a quarter of what a server sends of it. That is safe while no string or template
// spans lines, which the join checks.
function compact(path, text) {
  const lines = text.split("\n");
  lines.forEach((line, i) => {
    if ((line.replace(/\\`/g, "").match(/`/g) || []).length % 2 !== 0) {
      throw new Error(`${path}:${i + 1}: a template that spans lines`);
    }
  });
  return lines
    .map((line) => line.trim())
    .filter((line) => line !== "" && !line.startsWith("//"))
    .join("\n");
}

// The joined modules share one scope, where a second function of the same name would
// silently replace the first: every name a module declares at its top must be its own.
function checkNames(paths) {
  const owner = new Map();
  for (const path of paths) {
    const declared = /^(?:export )?(?:async )?(?:function\*? |const |let |class )([\w$]+)/gm;
    for (const [, name] of read(path).matchAll(declared)) {
      if (owner.has(name))
        throw new Error(`${path}: ${name} is declared in ${owner.get(name)} too`);
      owner.set(name, path);
    }
  }
}

function joinModules(paths) {
  checkNames(paths);
  const parts = paths.map((path) => {
    const text = read(path)
      .replace(/^import\s[^;]*;\n/gm, "")
      .replace(/^export (?=(async )?function |const |let |class )/gm, "");
    if (/^\s*(import|export)\b/m.test(text)) {
      throw new Error(`${path}: an import or export the join does not know`);
    }
    if (/\/\*/.test(text)) throw new Error(`${path}: a block comment the join does not strip`);
    return `// ${basename(path)}\n${compact(path, text)}`;
  });
  return `(() => {\n"use strict";\n${parts.join("\n")}\n})();\n`;
}

function guideSections(html) {
  const slug = (text) =>
    text
      .replace(/<[^>]*>/g, "")
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, "-")
      .replace(/^-|-$/g, "");
  return html.replace(/<h([1-5])>(.*?)<\/h\1>/g, (_, level, text) => {
    const lower = Number(level) + 1;
    return `<h${lower} id="guide-${slug(text)}">${text}</h${lower}>`;
  });
}

const hash = (text) => `'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`;

const css = read(style);
const script = joinModules(modules);
const program = read(runtime);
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
  GUIDE: guideSections(read(guide)),
  SCRIPT: script,
  RUNTIME: program,
  // Deflated, a quarter of the bytes to send; the page inflates them with the browser's own
  // DecompressionStream.
  WASM: deflateRawSync(readFileSync(wasm), { level: 9 }).toString("base64"),
};
const page = read(template).replace(/\{\{([A-Z]+)\}\}/g, (_, name) => fills[name]);
writeFileSync(out, page);
