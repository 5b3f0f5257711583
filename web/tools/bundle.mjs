// The page's scripts and styles as esbuild makes them: its own script, src/main.js with every
// module it imports, minified into one script, with a source map beside the page so that a
// browser's debugger shows the modules; emscripten's runtime, minified; and the styles,
// minified. make-page.mjs puts them in the page; the tests make them again to see that they are
// the ones there.
import { build, transform } from "esbuild";
import { join } from "node:path";

// The map's name, beside the page; the script names it, and a debugger finds it there.
export const SCRIPT_MAP = "quern-script.js.map";

// What esbuild says of a build it would warn about is a fault of the page's script.
function refuseWarnings(warnings) {
  if (warnings.length === 0) return;
  const said = warnings.map(({ text, location }) =>
    location ? `${location.file}:${location.line}: ${text}` : text,
  );
  throw new Error(`esbuild warns:\n${said.join("\n")}`);
}

// Returns { script, map } for the page made in the folder pageDir.
export async function bundleScript(entry, pageDir) {
  const { outputFiles, warnings } = await build({
    entryPoints: [entry],
    bundle: true,
    minify: true,
    // One classic script: its modules' names stay in its own scope.
    format: "iife",
    // The modules are strict; a classic script is not, unless it says so.
    banner: { js: '"use strict";' },
    // Its quotes and dashes go as escapes: a few bytes longer, a few shorter gzipped.
    charset: "ascii",
    // The error texts the page's own folder starts with, as a string.
    loader: { ".VRX": "text" },
    sourcemap: "linked",
    outfile: join(pageDir, SCRIPT_MAP.replace(/\.map$/, "")),
    write: false,
    logLevel: "silent",
  });
  refuseWarnings(warnings);
  const text = (ending) => outputFiles.find((file) => file.path.endsWith(ending)).text;
  return { script: text(".js"), map: text(".map") };
}

// emscripten's runtime, minified by esbuild: its names within functions shortened, its
// statements compacted. Its top-level names are the page's globals (Module, PageStore, ...), and
// stay.
export async function minifyRuntime(text) {
  const { code, warnings } = await transform(text, { minify: true, charset: "utf8" });
  refuseWarnings(warnings);
  return code;
}

// The styles without comments or the blanks no browser needs, by a minifier that knows where a
// blank is part of a value.
export async function minifyStyles(text) {
  const { code, warnings } = await transform(text, { loader: "css", minify: true });
  refuseWarnings(warnings);
  return code.trim();
}
