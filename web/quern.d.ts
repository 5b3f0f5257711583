// What quern.html gives scripts and pages that embed it: `quern` on the page's window. The page
// opened as quern.html#script starts no console run of its own.
//
// Bytes travel as strings of one character per byte (each 0 to 255) or, as arguments, as
// Uint8Arrays, copied when the call is made: what is done to them afterwards changes nothing.
// Every call returns a promise: a wrong argument rejects it with a TypeError or RangeError that
// says what was wrong (a Uint8Array whose buffer is detached is refused; a getter or a Proxy's
// trap that throws rejects it with what it threw), and a valid call
// resolves, at any moment, even while a person's run on the page waits for a line. A run cut
// short (by an exception in the page or a trap in the program) rejects with the reason, and
// leaves the page's files as they were. Once the program is lost, every call rejects, and the
// page offers to reload.

export interface Quern {
  // One whole run with `input` as redirected standard input, in a folder holding exactly
  // `files`, or, without files, in the page's own folder, which holds ZEMTI.VRX and the last
  // report. A name is one plain name: not empty, not "." or "..", no "/" and at most 255 bytes.
  // Runs in the page's own folder meet a person's run there as two programs in one folder do:
  // while the person's run holds the report, a script's run ends with error 160.
  run(input: Bytes, files?: Record<string, Bytes> | null): Promise<RunOutcome>;

  // The steps of two integers' arithmetic (each from -2147483648 to 2147483647), made by the
  // code that makes a run's.
  steps(first: number, second: number): Promise<RunSteps>;

  // What the page's console shows, byte for byte as a terminal would have it.
  screen(): string;
  // The bytes of the report file of the page's last console run, as that run left it, whatever
  // scripts' runs in the page's folder did after it.
  report(): string;
}

export type Bytes = string | Uint8Array;

export interface RunOutcome {
  console: string; // the bytes written to standard output
  files: Record<string, string>; // the folder's files after the run, by name
  status: number; // the exit status, as the native program gives it
}

// Every word is 32 letters, T or F, position 1 (the sign) first.
export type Word = string;

export interface RunSteps {
  words: [Word, Word];
  values: [number, number]; // the words' decimal values, as the program makes them
  sum: AddSteps;
  difference: AddSteps; // the second word with its sign flag inverted
  product: ProductSteps;
  sumReal: RealSteps;
  differenceReal: RealSteps;
  productReal: RealSteps;
  today: TodaySteps; // the same pair on today's processors
}

export interface AddSteps {
  operands: [Word, Word];
  values: [number, number]; // the operands' values
  magnitudes: [number, number]; // their values without the sign
  path: "equal" | "opposite" | "cancel";
  // With "opposite": the position where the magnitudes first differ, which decides the larger;
  // P, the larger one's leading one; the smaller complemented from P; then plus one; and the
  // adder's word before its excess bit is dropped.
  larger?: number;
  p?: number;
  complemented?: Word;
  complementedValue?: number; // each value here a magnitude
  incremented?: Word;
  incrementedValue?: number;
  beforeDrop?: Word;
  beforeDropValue?: number;
  carries?: Word; // not with "cancel": position K - 1 holds the carry out of position K
  result: Word;
  resultValue: number;
  messages: string[]; // as the program prints them, before the result
}

export interface ProductSteps {
  operands: [Word, Word];
  steps: ProductStep[]; // one for each multiplier position from 32 down to 2
  result: Word;
  messages: string[];
}

export interface ProductStep {
  position: number;
  partial: Word; // the multiplicand shifted, or all F where the multiplier bit is F
  partialValue: number; // each value here a magnitude
  carries: Word;
  carried: boolean; // a carry left the word
  beforeValue: number; // the running sum before this step
  product: Word; // the product after this step
  productValue: number;
  overflowed: boolean; // the step left the word: its message is printed
  lostValue?: string; // with overflowed: what the word could not keep, in decimal digits
}

export interface RealSteps {
  value: number; // the word's decimal value
  leadingOne: number | null; // its position; null for a zero magnitude
  weight: number | null; // the power of two the leading one stands for
  exponentValue: number; // the exponent's flags read as a number: the weight plus 127
  patternValue: number; // the value the pattern stands for, the dropped bits gone
  pattern: Word; // the single-precision pattern
  exponent: string; // positions 2 to 9 of the pattern
  fraction: string; // positions 10 to 32 of the pattern
  dropped: string; // the bits past the 23 the fraction keeps, truncated away
}

// What today's processors make of the same pair: two's complement words, whose sums,
// differences and products wrap modulo 2^32, and Quern's results as floats rounded to the
// nearest, ties to even.
export interface TodaySteps {
  words: [Word, Word]; // the numbers in two's complement
  values: [number, number]; // what those words stand for (-2147483648 stays itself)
  sum: TwosResult;
  difference: TwosResult; // the first plus the second inverted, with 1 carried in
  product: TwosResult; // the low 32 flags of the whole product
  sumReal: RoundedReal; // Quern's sum rounded, beside its truncated pattern (sumReal above)
  differenceReal: RoundedReal;
  productReal: RoundedReal;
}

export interface TwosResult {
  word: Word;
  value: number;
  overflowed: boolean; // the whole result does not fit: the word wrapped
  // With a sum or a difference (the first plus the second inverted, 1 carried in): position K
  // of carries holds the carry into position K (position 32 the carry in, position 1 the carry
  // into the sign); carryOut, the carry out of the sign.
  carries?: Word;
  carryOut?: boolean;
}

export interface RoundedReal {
  pattern: Word; // the single-precision pattern, rounded to the nearest, ties to even
  value: number; // what it stands for
  error: number; // how much nearer zero Quern's truncated pattern stands, 0 when they agree
  // exact: nothing was dropped; down: less than half was; up: more than half; tie-*: exactly
  // half, rounded to the pattern whose last fraction flag is F.
  rounding: "exact" | "down" | "up" | "tie-down" | "tie-up";
}

declare global {
  interface Window {
    quern: Quern;
  }
}
