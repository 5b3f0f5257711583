// Quern's arithmetic worked out with the script's own integers, independently of the program:
// what the page's walks are held to. A number is sign and magnitude; a magnitude has 31 bits.
const LIMIT = 2 ** 31;

export const of = (value) => ({ negative: value < 0, magnitude: Math.abs(value) % LIMIT });
export const valueOf = (x) => (x.magnitude === 0 ? 0 : x.negative ? -x.magnitude : x.magnitude);
const bitLength = (m) => (m === 0 ? 0 : m.toString(2).length);
const letters = (m, width) =>
  m.toString(2).padStart(width, "0").replace(/0/g, "F").replace(/1/g, "T");
export const word = (x) => (x.negative ? "T" : "F") + letters(x.magnitude, 31);
export const inverted = (x) => ({ negative: !x.negative, magnitude: x.magnitude });

// The carries of adding two magnitudes: position P holds the carry out of position P + 1.
export function carries(x, y) {
  let flags = "";
  for (let p = 1; p <= 31; ++p) {
    const below = 2 ** (32 - p);
    flags += (x % below) + (y % below) >= below ? "T" : "F";
  }
  return flags + "F";
}

export function add(x, y) {
  if (x.negative === y.negative) {
    const sum = x.magnitude + y.magnitude;
    return {
      path: "equal",
      carries: carries(x.magnitude, y.magnitude),
      result: { negative: x.negative, magnitude: sum % LIMIT },
      lost: sum >= LIMIT,
    };
  }
  if (x.magnitude === y.magnitude) return { path: "cancel", result: of(0) };
  const [larger, smaller] = x.magnitude > y.magnitude ? [x, y] : [y, x];
  const width = bitLength(larger.magnitude); // from the larger one's first 1 to the last place
  const complemented = 2 ** width - 1 - smaller.magnitude;
  // Plus 1 on a field of all T (a smaller magnitude of 0 and P = 2) carries out of the word.
  const incremented = (complemented + 1) % LIMIT;
  return {
    path: "opposite",
    larger,
    smaller,
    firstDiffers: 32 - bitLength(x.magnitude ^ y.magnitude) + 1,
    p: 32 - width + 1,
    complemented: { negative: smaller.negative, magnitude: complemented },
    incremented: { negative: smaller.negative, magnitude: incremented },
    beforeDrop: of((larger.magnitude + incremented) % LIMIT),
    carries: carries(larger.magnitude, incremented),
    result: { negative: larger.negative, magnitude: larger.magnitude - smaller.magnitude },
    lost: false,
  };
}

export function multiply(x, y) {
  const steps = new Map();
  let before = 0;
  for (let position = 32; position >= 2; --position) {
    if (Math.floor(y.magnitude / 2 ** (32 - position)) % 2 === 0) continue;
    const shifted = BigInt(x.magnitude) << BigInt(32 - position);
    const partial = Number(shifted % BigInt(LIMIT));
    const after = (before + partial) % LIMIT;
    steps.set(position, {
      partial,
      // The partial as the word holds it: position 1 takes the flag moved there, never added.
      partialWord: word(x)[32 - position] + letters(partial, 31),
      before,
      after,
      carries: carries(partial, before),
      overflowed: shifted >= BigInt(LIMIT) || before + partial >= LIMIT,
      lost: String(BigInt(before) + shifted - BigInt(after)),
    });
    before = after;
  }
  return { result: { negative: x.negative !== y.negative, magnitude: before }, steps };
}

// The single-precision pattern of a word, truncated, and what it stands for.
export function real(x) {
  if (x.magnitude === 0) return { pattern: (x.negative ? "T" : "F") + "F".repeat(31), lead: null };
  const weight = bitLength(x.magnitude) - 1;
  const dropped = Math.max(0, weight - 23);
  const rest = x.magnitude - 2 ** weight;
  const fraction = weight >= 23 ? Math.floor(rest / 2 ** dropped) : rest * 2 ** (23 - weight);
  const kept = x.magnitude - (x.magnitude % 2 ** dropped);
  return {
    pattern: (x.negative ? "T" : "F") + letters(weight + 127, 8) + letters(fraction, 23),
    lead: 32 - weight,
    weight,
    exponent: weight + 127,
    patternValue: valueOf({ negative: x.negative, magnitude: kept }),
    value: valueOf(x),
  };
}
