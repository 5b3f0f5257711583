// Bytes as the page's scripts give and take them: strings of one character per byte (0 to
// 255), or Uint8Arrays.

// The name of a typed array, read from the array itself, as the language keeps it: never from a
// member or a prototype a script can set, nor a Proxy's trap.
const typedArrayName = Object.getOwnPropertyDescriptor(
  Object.getPrototypeOf(Uint8Array.prototype),
  Symbol.toStringTag,
).get;

// A copy of data's bytes that the page alone holds: a Uint8Array's, or a string's whose every
// character is a byte. Anything else (a Proxy among them), a Uint8Array whose bytes are gone, or
// a character above 255, is refused with a TypeError that names `what`.
export function bytesOf(data, what) {
  if (typedArrayName.call(data) === "Uint8Array") {
    // The constructor copies from the array itself. Not slice: it asks the array for its
    // constructor, which a script may have set to one that hands back an array it keeps.
    try {
      return new Uint8Array(data);
    } catch (error) {
      if (!(error instanceof TypeError)) throw error;
      const why = `${what} is a Uint8Array whose buffer is detached, or too short for it`;
      throw new TypeError(why, { cause: error });
    }
  }
  if (typeof data !== "string") {
    throw new TypeError(`${what} must be a string or a Uint8Array, not ${describe(data)}`);
  }
  const bytes = new Uint8Array(data.length);
  for (let i = 0; i < data.length; ++i) {
    const code = data.charCodeAt(i);
    if (code > 255) {
      throw new TypeError(
        `${what} has a character above 255 at index ${i} (U+${code.toString(16)}): ` +
          "give one character per byte, or a Uint8Array",
      );
    }
    bytes[i] = code;
  }
  return bytes;
}

// The bytes as a string of one character per byte.
export function textOf(bytes) {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return text;
}

// A line a person typed, as the UTF-8 bytes a terminal would send, one character per byte.
export function typedBytes(line) {
  return textOf(new TextEncoder().encode(line));
}

export function joined(pieces) {
  const all = new Uint8Array(pieces.reduce((n, piece) => n + piece.length, 0));
  let at = 0;
  for (const piece of pieces) {
    all.set(piece, at);
    at += piece.length;
  }
  return all;
}

// What a value is, for an error message; never calls the value's own code.
export function describe(value) {
  if (value === null) return "null";
  if (Array.isArray(value)) return "an array";
  return typeof value === "object" ? "an object" : `the ${typeof value} ${String(value)}`;
}
