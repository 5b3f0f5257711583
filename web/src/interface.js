// The script interface, quern.run and quern.steps, as web/quern.d.ts declares it. Each returns
// a promise and keeps it: a wrong argument rejects it with a TypeError or RangeError that says
// what was wrong, and a valid call resolves at any moment, even while a person's run waits.
import { bytesOf, describe, textOf, joined } from "./bytes.js";
import { PAGE_DIR, RUN_DIR, fillFolder, filesIn, ready, runAtOnce, stepsOf } from "./bridge.js";
import { INT_MAX, INT_MIN, inRange } from "./flags.js";

// The longest name the page's file store takes, in UTF-8 bytes.
const NAME_MAX = 255;
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;

function checkName(name) {
  const refuse = (why) => {
    throw new TypeError(`quern.run: the file name ${JSON.stringify(name)} ${why}`);
  };
  if (name === "" || name === "." || name === "..") refuse("is not a file's name");
  if (name.includes("/")) refuse("has a /: give a plain name, for a file in the run's folder");
  if (name.includes("\0")) refuse("has a NUL character");
  if (LONE_SURROGATE.test(name)) refuse("has a lone surrogate");
  if (new TextEncoder().encode(name).length > NAME_MAX) refuse(`is over ${NAME_MAX} bytes long`);
}

// The files a script gives, as [name, bytes] pairs, each name and content checked.
function folderOf(files) {
  const prototype = typeof files === "object" ? Object.getPrototypeOf(files) : undefined;
  if (prototype !== Object.prototype && prototype !== null) {
    throw new TypeError(
      `quern.run: files must be an object of name to bytes, not ${describe(files)}`,
    );
  }
  return Object.entries(files).map(([name, data]) => {
    checkName(name);
    return [name, bytesOf(data, `quern.run: the file ${JSON.stringify(name)}`)];
  });
}

// One whole run with input as redirected standard input, in a folder holding exactly the files
// given, or without them in the page's own folder.
export async function run(input, files) {
  const given = bytesOf(input, "quern.run: the input");
  const folder = files == null ? null : folderOf(files);
  await ready;
  const dir = folder === null ? PAGE_DIR : RUN_DIR;
  if (folder !== null) fillFolder(RUN_DIR, folder);
  const output = [];
  let at = 0;
  const { status } = runAtOnce(dir, {
    interactive: () => false,
    write: (bytes) => output.push(bytes),
    readNow: (most) => {
      const piece = given.subarray(at, at + most);
      at += piece.length;
      return piece;
    },
    readLater: () => Promise.resolve(new Uint8Array()),
  });
  return { console: textOf(joined(output)), files: filesIn(dir), status };
}

// The steps of two integers' arithmetic.
export async function steps(first, second) {
  for (const n of [first, second]) {
    if (typeof n !== "number") {
      throw new TypeError(`quern.steps takes two numbers, not ${describe(n)}`);
    }
    if (!Number.isInteger(n) || !inRange(n)) {
      throw new RangeError(
        `quern.steps takes two integers from ${INT_MIN} to ${INT_MAX}, not ${n}`,
      );
    }
  }
  await ready;
  return stepsOf(first, second);
}
