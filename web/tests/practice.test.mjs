// The practice in a real browser (QUERN_BROWSER): a teacher's link of any size and shape opens
// what it can and names the rest; a prediction is checked against the independent reference,
// first told in parts of the word, then flag by flag; hints start at the first wrong flag's
// step; the worksheet and the answer key print the builder's pairs on A4 and Letter, black on
// white; it works by keyboard alone, on a phone, and axe-core finds nothing in any state.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { inflateSync } from "node:zlib";
import { after, before, describe, test } from "node:test";
import {
  WAIT,
  accessibilityFaults,
  besidePage,
  browserName,
  openPage,
  pageUrl,
  startBrowser,
} from "./browser.mjs";
import * as reference from "./reference.mjs";

let browser;
before(async () => (browser = await startBrowser()));
after(async () => browser?.close());

async function practise(context, fragment) {
  const opened = await openPage(context, { hash: fragment });
  await opened.page.waitForFunction(
    () => document.getElementById("practice-pair").textContent !== "",
    WAIT,
  );
  return opened;
}

const text = (page, id) => page.$eval(`#${id}`, (element) => element.textContent);

// Sets the prediction's flags to the word, by pressing each flag that must change.
async function predict(page, word) {
  const shown = await page.$$eval("#practice-flags .bit", (all) => all.map((b) => b.textContent));
  for (let i = 0; i < 32; ++i) {
    if (shown[i] !== word[i]) await page.click(`#practice-flags button[data-position="${i + 1}"]`);
  }
}

async function choose(page, kind) {
  await page.click(`#kind-${kind}`);
}

// The reference's answer for each kind of result.
function answers(first, second) {
  const x = reference.of(first);
  const y = reference.of(second);
  const sum = reference.add(x, y).result;
  const difference = reference.add(x, reference.inverted(y)).result;
  const product = reference.multiply(x, y).result;
  return {
    sum: reference.word(sum),
    difference: reference.word(difference),
    product: reference.word(product),
    "sum-float": reference.real(sum).pattern,
    "difference-float": reference.real(difference).pattern,
    "product-float": reference.real(product).pattern,
  };
}

const said = (page) => text(page, "practice-said");

// The steps the help shows, by their titles.
const helpTitles = (page) =>
  page.$$eval("#practice-help h5", (all) => all.map((h) => h.textContent));

describe("a teacher's link of any size and shape", () => {
  // What each fragment leaves out, and the pair the practice starts at (null: one at random).
  const pairs = Array.from({ length: 10000 }, (_, i) => `${i + 1},${-i}`).join(";");
  const cases = [
    ["#practice=5,3;-7,12;x,1;3000000000,1", /x,1; 3000000000,1, not two integers/, "5 and 3"],
    ["#practice=%", /: %, not two integers/, null],
    ["#practice=5,%E0%A4%A,3;6,7", /5,%E0%A4%A,3, not two integers/, "6 and 7"],
    ["#practice=5,3&ask=toString", /toString, not a result this page knows/, "5 and 3"],
    ["#practice=5,3&ask=__proto__,sum", /__proto__, not a result/, "5 and 3"],
    ["#practice=5,3&ask=constructor&ask=hasOwnProperty", /constructor; hasOwnProperty/, "5 and 3"],
    ["#practice=5,3&ask=%ZZ&x=1", /%ZZ; x=1, not a result/, "5 and 3"],
    [`#practice=${pairs}`, /pairs 101 to 10000, past the 100 a link holds/, "1 and 0"],
  ];
  for (const [fragment, leftOut, first] of cases) {
    test(`${fragment.slice(0, 48)}: the rest is practised, and the log stays empty`, async () => {
      const start = Date.now();
      const { page, log } = await practise(browser.context, fragment);
      assert.match(await text(page, "practice-notice"), leftOut);
      if (first) assert.match(await text(page, "practice-pair"), new RegExp(`: ${first}$`));
      await page.click("#practice-check");
      await page.click("#practice-hint");
      assert.ok((await said(page)) !== "", "Check answers");
      // A random pair's answer may be all F, so the hint may have no step to show.
      assert.notEqual(await text(page, "practice-help"), "", "Hint answers");
      assert.ok(Date.now() - start < 10000, `usable after ${Date.now() - start} ms`);
      assert.ok((await page.$$eval("*", (all) => all.length)) < 5000, "only what is shown");
      assert.deepEqual(log, []);
      await page.close();
    });
  }

  test("its pairs open in order", async () => {
    const { page } = await practise(browser.context, "#practice=5,3;-7,12");
    assert.equal(await text(page, "practice-pair"), "Pair 1 of 2: 5 and 3");
    assert.equal(await text(page, "practice-notice"), "");
    assert.equal(await page.$eval("#practice-previous", (b) => b.disabled), true);
    await page.click("#practice-next");
    assert.equal(await text(page, "practice-pair"), "Pair 2 of 2: -7 and 12");
    assert.equal(await page.$eval("#practice-next", (b) => b.disabled), true);
    await page.close();
  });
});

describe("practice", () => {
  test("all F for the sum of 5 and 3: try again, then the flag, then the step", async () => {
    const { page } = await practise(browser.context, "#practice=5,3");
    assert.match(await text(page, "practice-task"), /the sum of 5 and 3/);
    const operands = await page.$$eval("#practice-operands .flags", (all) =>
      all.map((list) => [...list.querySelectorAll(".bit")].map((bit) => bit.textContent).join("")),
    );
    assert.deepEqual(
      operands,
      [5, 3].map((n) => reference.word(reference.of(n))),
    );
    await page.click("#practice-check");
    assert.equal(
      await said(page),
      "One flag is wrong, in the magnitude. Change flags and check again, or: Show which flags",
    );
    await page.click("#practice-said p button");
    assert.match(await said(page), /Position 29: should be T\. /);
    const marked = await page.$$eval("#practice-flags .wrong", (all) =>
      all.map((b) => [b.dataset.position, getComputedStyle(b.querySelector(".cross")).display]),
    );
    assert.deepEqual(marked, [["29", "block"]]);
    await page.click("#practice-said li button");
    assert.match(await text(page, "practice-announce"), /^Step \d+ of \d+: Position 29, shown/);
    assert.match(await text(page, "practice-help"), /with a carry in/);
    await page.click('#practice-flags button[data-position="29"]');
    assert.equal(await page.$$eval("#practice-flags .wrong", (all) => all.length), 0);
    assert.equal(await text(page, "practice-value"), "Your flags stand for 8.");
    await page.click("#practice-check");
    assert.match(await said(page), /^Right: every flag of the sum is the program's/);
    assert.equal(await text(page, "practice-tally"), "This session: 0 of 1 right first time.");
    await page.close();
  });

  test("the first Check says how many flags are wrong and where, naming none", async () => {
    const { page } = await practise(browser.context, "#practice=-7,12");
    const right = answers(-7, 12);
    const flipped = (word, ...positions) =>
      [...word].map((f, i) => (positions.includes(i + 1) ? "TF"[+(f === "T")] : f)).join("");
    // A prediction, what the first Check says, and the flags Show which flags names.
    const cases = [
      ["sum", right.sum, /^Right: every flag of the sum/, []],
      ["sum", flipped(right.sum, 17), /^One flag is wrong, in the magnitude\./, [17]],
      ["difference", flipped(right.difference, 1), /^One flag is wrong, in the sign\./, [1]],
      [
        "product",
        flipped(right.product, 1, 2, 32),
        /^3 flags are wrong: 1 in the sign and 2 in the magnitude\./,
        [1, 2, 32],
      ],
      ["sum-float", flipped(right["sum-float"], 3), /^One flag is wrong, in the exponent\./, [3]],
      [
        "product-float",
        flipped(right["product-float"], 5, 20, 21),
        /^3 flags are wrong: 1 in the exponent and 2 in the fraction\./,
        [5, 20, 21],
      ],
    ];
    for (const [kind, prediction, first, named] of cases) {
      await choose(page, kind);
      await predict(page, prediction);
      await page.click("#practice-check");
      const firstSaid = await said(page);
      assert.match(firstSaid, first, kind);
      assert.doesNotMatch(firstSaid, /Position|\d+:/, kind);
      if (named.length === 0) continue;
      await page.click("#practice-said p button");
      const list = await page.$$eval("#practice-said li", (all) => all.map((li) => li.textContent));
      assert.deepEqual(
        list.map((item) => item.match(/^Position (\d+): should be ([TF])/).slice(1)),
        named.map((p) => [String(p), right[kind][p - 1]]),
        kind,
      );
    }
    assert.equal(await text(page, "practice-tally"), "This session: 1 of 5 right first time.");
    await page.close();
  });

  test("the first Hint: the step deciding the first wrong flag; then the one before", async () => {
    // A pair, what is predicted, the prediction, and the first two hints' steps.
    const cases = [
      [
        [5, 3],
        "sum",
        () => "F".repeat(32),
        [/: Position 29$/, /: Positions 31 to 30: a carry comes in/],
      ],
      [[6, 7], "product", () => "F".repeat(32), [/: Positions 32 to 30: T$/, /: The sign$/]],
      [[5, 3], "sum-float", () => "F".repeat(32), [/: The exponent$/, /: The first T$/]],
      [[5, 3], "difference", (right) => "T" + right.slice(1), [/: The result$/, /: The extra 1$/]],
      [[-7, 12], "product", (right) => right, [/^$/, /^$/]],
    ];
    for (const [[first, second], kind, wrong, hints] of cases) {
      const { page } = await practise(browser.context, `#practice=${first},${second}&ask=${kind}`);
      await predict(page, wrong(answers(first, second)[kind]));
      const shown = [];
      for (let i = 0; i < 2; ++i) {
        await page.click("#practice-hint");
        shown.push((await helpTitles(page))[0] ?? "");
      }
      hints.forEach((hint, i) => assert.match(shown[i], hint, `${kind} of ${first}, ${second}`));
      const announced = await text(page, "practice-announce");
      assert.ok(announced.startsWith(shown[1] ? "Hint: " + shown[1] : "Every flag is right"));
      await page.close();
    }
  });

  test("Show me gives the whole walk, announced and in view", async () => {
    const { page } = await practise(browser.context, "#practice=6,7&ask=product");
    await page.setViewport({ width: 360, height: 640 });
    await page.click("#practice-show");
    assert.equal(await page.$$eval("#practice-help .walk", (all) => all.length), 1);
    assert.match(await text(page, "practice-announce"), /^The whole walk through the product/);
    const inView = await page.$eval("#practice-help", (help) => {
      const { top } = help.getBoundingClientRect();
      return top > -1 && top < window.innerHeight;
    });
    assert.ok(inView);
    await page.close();
  });

  test("the value the flags stand for is shown as they are set", async () => {
    const { page } = await practise(browser.context, "#practice=-7,12&ask=difference,sum-float");
    const right = answers(-7, 12);
    await predict(page, right.difference);
    assert.equal(await text(page, "practice-value"), "Your flags stand for -19.");
    await predict(page, "T" + "F".repeat(31));
    assert.equal(await text(page, "practice-value"), "Your flags stand for 0 (negative zero).");
    await choose(page, "sum-float");
    await predict(page, right["sum-float"]);
    assert.equal(await text(page, "practice-value"), "Your flags stand for 5.");
    await page.close();
  });

  test("a learner's own pair, a refused one, and a keypad with a minus", async () => {
    const { page } = await practise(browser.context, "#practice");
    await page.type("#own-first", "12");
    await page.type("#own-second", "abc");
    await page.click("#practice-own button");
    assert.match(await text(page, "own-said"), /Type two whole numbers/);
    await page.$eval("#own-second", (input) => (input.value = "-5"));
    await page.click("#practice-own button");
    assert.equal(await text(page, "practice-pair"), "Pair 1 of 1: 12 and -5");
    const keypads = await page.$$eval("[inputmode]", (all) => all.map((e) => e.inputMode));
    assert.deepEqual(
      keypads.filter((mode) => /numeric|decimal/.test(mode)),
      [],
    );
    await page.close();
  });

  test("at 320 px every toggle is at least 24 by 24 px and nothing scrolls sideways", async () => {
    const { page } = await practise(browser.context, "#practice=5,3");
    for (const width of [320, 360, 1280]) {
      await page.setViewport({ width, height: 800 });
      const sizes = await page.$$eval("#practice-flags button", (all) =>
        all.map((b) => [b.getBoundingClientRect().width, b.getBoundingClientRect().height]),
      );
      const smallest = [0, 1].map((i) => Math.min(...sizes.map((size) => size[i])));
      assert.ok(
        smallest.every((side) => side >= 24),
        `${width}: ${smallest}`,
      );
      const sideways = await page.evaluate(
        () => document.documentElement.scrollWidth > document.documentElement.clientWidth,
      );
      assert.equal(sideways, false, `${width}`);
    }
    await page.close();
  });

  test("by keyboard alone: set a flag, check, get a hint", async () => {
    const { page } = await practise(browser.context, "#practice=5,3");
    const focused = () => page.evaluate(() => document.activeElement.textContent);
    const tabTo = async (wanted) => {
      for (let i = 0; i < 80 && !(await focused()).startsWith(wanted); ++i) {
        await page.keyboard.press("Tab");
      }
      assert.ok((await focused()).startsWith(wanted), wanted);
    };
    await tabTo("Position 29,");
    await page.keyboard.press(" ");
    await tabTo("Check");
    await page.keyboard.press("Enter");
    assert.match(await said(page), /^Right: /);
    await page.keyboard.down("Shift");
    await tabTo("Position 28,");
    await page.keyboard.up("Shift");
    await page.keyboard.press("Enter");
    await tabTo("Check");
    await page.keyboard.press("Enter");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    assert.match(
      await text(page, "practice-announce"),
      /^Hint: Step \d+ of \d+: Positions 28 to 2/,
    );
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    assert.equal(await page.$$eval("#practice-help .walk", (all) => all.length), 1);
    await page.close();
  });

  test("a teacher makes the link, and it opens what was chosen", async () => {
    const { page } = await practise(browser.context, "#practice");
    await page.click("#practice-builder summary");
    await page.$eval("#link-pairs", (input) => (input.value = "6,7; 0,-5"));
    await page.click("#ask-product");
    await page.click("#make-link");
    const link = await page.$eval("#link", (input) => input.value);
    assert.equal(link, `${pageUrl}#practice=6%2C7%3B%200%2C-5&ask=sum,product`);
    await page.goto(link);
    await page.waitForFunction(
      () => document.getElementById("practice-pair").textContent.startsWith("Pair 1 of 2"),
      WAIT,
    );
    assert.equal(await text(page, "practice-pair"), "Pair 1 of 2: 6 and 7");
    const kinds = await page.$$eval("#practice-kinds input", (all) => all.map((i) => i.value));
    assert.deepEqual(kinds, ["sum", "product"]);
    await page.close();
  });
});

// A PDF's text: its plain objects (Chromium's) and its deflated streams (Firefox's objects, and
// every page's drawing).
function pdfText(pdf) {
  const raw = pdf.toString("latin1");
  const texts = [raw];
  for (const { index, 0: start } of raw.matchAll(/(?<!end)stream\r?\n/g)) {
    const from = index + start.length;
    try {
      texts.push(
        inflateSync(pdf.subarray(from, raw.indexOf("endstream", from))).toString("latin1"),
      );
    } catch {
      continue; // not deflated
    }
  }
  return texts.join("\n");
}

// The pages a PDF's page tree counts, and the colours it draws in other than black and white.
function pdfPages(pdf) {
  const text = pdfText(pdf);
  const counts = [...text.matchAll(/\/Count (\d+)/g)].map((count) => Number(count[1]));
  const n = "[\\d.]+ ";
  const operators = `(?<=\\s)(?:${n}(?:g|G)|(?:${n}){3}(?:rg|RG)|(?:${n}){4}(?:k|K))(?=\\s)`;
  const colours = text.match(new RegExp(operators, "g")) ?? [];
  const blackOrWhite = /^((0 )+|(1 )+|0 0 0 1 )[a-zA-Z]+$/;
  return { count: Math.max(...counts), colours: colours.filter((c) => !blackOrWhite.test(c)) };
}

// Prints from the builder: the pairs typed and the results ticked (none ticked but the sum,
// which starts ticked, when kinds is empty); the pages on A4 and Letter, each kept beside
// the page if named, and the colours they draw in other than black and white.
async function printed(page, pairs, kinds, { key = false, name = null } = {}) {
  await page.$eval("#practice-builder", (details) => (details.open = true));
  await page.$eval("#link-pairs", (input, pairs) => (input.value = pairs), pairs);
  await page.$$eval(
    ".asked input",
    (all, kinds) => {
      for (const box of all)
        box.checked = kinds.length ? kinds.includes(box.value) : box.value === "sum";
    },
    kinds,
  );
  await page.click(key ? "#print-key-button" : "#print-sheet-button");
  const pages = {};
  const colours = new Set();
  for (const format of ["A4", "Letter"]) {
    const pdf = Buffer.from(await page.pdf({ format, printBackground: true }));
    const { count, colours: drawn } = pdfPages(pdf);
    pages[format] = count;
    drawn.forEach((colour) => colours.add(colour));
    if (name) writeFileSync(besidePage(`quern-${name}-${format}-${browserName}.pdf`), pdf);
  }
  return { pages, colours: [...colours] };
}

describe("the worksheet and the answer key", () => {
  test("print the builder's pairs and results, numbered, with every row", async () => {
    const { page } = await practise(browser.context, "#practice=5,3;-7,12&ask=sum");
    await page.evaluate(() => (window.print = () => {}));
    // With nothing typed, the link's pairs and results.
    await page.click("#practice-builder summary");
    await page.click("#print-sheet-button");
    const linked = await page.$$eval("#print-sheet h3", (all) => all.map((h) => h.textContent));
    assert.deepEqual(linked, ["1. The sum of 5 and 3", "2. The sum of -7 and 12"]);
    await printed(page, "9,4; 100,-3", ["difference", "product"], { name: "worksheet" });
    const sheet = await page.$eval("#print-sheet", (sheet) => ({
      titles: [...sheet.querySelectorAll("h3")].map((h) => h.textContent),
      name: sheet.querySelector(".name-line")?.textContent,
      instructions: sheet.querySelectorAll(".instructions li").length,
      rows: [...sheet.querySelectorAll(".grid")].map((grid) =>
        [...grid.querySelectorAll("tbody th")].map((th) => th.textContent),
      ),
      filled: [...sheet.querySelectorAll(".grid td")].filter((td) => td.textContent).length,
      blanks: sheet.querySelectorAll(".blanks .line").length,
    }));
    assert.deepEqual(sheet.titles, [
      "1a. The difference of 9 and 4",
      "1b. The product of 9 and 4",
      "2a. The difference of 100 and -3",
      "2b. The product of 100 and -3",
    ]);
    assert.equal(sheet.name, "Name:  Date: ");
    assert.equal(sheet.instructions, 3);
    const add = ["Carries", "First number", "Second number", "The difference"];
    const product = ["First number", "Second number", "The product"];
    assert.deepEqual(sheet.rows, [add, product, add, product]);
    assert.equal(sheet.filled, 0);
    assert.equal(sheet.blanks, 8);

    await printed(page, "6,7; -7,12", ["sum", "product"], { key: true, name: "answer-key" });
    const key = await page.$$eval("#print-sheet .grid", (all) =>
      all.map((grid) =>
        Object.fromEntries(
          [...grid.querySelectorAll("tbody tr")].map((tr) => [
            tr.querySelector("th").textContent,
            [...tr.querySelectorAll("td")].map((td) => td.textContent || " ").join(""),
          ]),
        ),
      ),
    );
    const reference6x7 = answers(6, 7);
    assert.equal(key[0]["The sum"], reference6x7.sum);
    assert.equal(key[0].Carries, "F".repeat(28) + "TT" + "FF");
    assert.equal(key[1]["The product"], reference6x7.product);
    assert.deepEqual(
      Object.keys(key[1]).filter((row) => row.startsWith("Moved")),
      ["Moved 0 places", "Moved 1 place", "Moved 2 places"],
    );
    assert.equal(key[1]["Moved 2 places"].trim(), "F".repeat(26) + "TTFFF");
    assert.equal(key[3]["The product"], answers(-7, 12).product);
    const answered = await page.$$eval("#print-sheet .blanks", (all) =>
      all.map((p) => p.textContent),
    );
    assert.deepEqual(answered, [
      "The answer in decimal: 13 Did it overflow? no",
      "The answer in decimal: 42 Did it overflow? no",
      "The answer in decimal: 5 Did it overflow? no",
      "The answer in decimal: -84 Did it overflow? no",
    ]);
    await page.close();
  });

  test("today's results print with their own rows and answers", async () => {
    const { page } = await practise(browser.context, "#practice=5,3");
    await page.evaluate(() => (window.print = () => {}));
    await printed(page, "2147483647,1; 16777219,0", ["sum-twos", "sum-rounded-float"], {
      key: true,
    });
    const grids = await page.$$eval("#print-sheet .grid", (all) =>
      all.map((grid) =>
        Object.fromEntries(
          [...grid.querySelectorAll("tbody tr")].map((tr) => [
            tr.querySelector("th").textContent,
            [...tr.querySelectorAll("td")].map((td) => td.textContent || " ").join(""),
          ]),
        ),
      ),
    );
    assert.deepEqual(Object.keys(grids[0]), [
      "Carries",
      "First number",
      "Second number",
      "The sum",
    ]);
    // 2147483647 + 1 wraps to the most negative number on today's processors.
    assert.equal(grids[0]["The sum"], "T" + "F".repeat(31));
    assert.ok(Object.keys(grids[3]).includes("As a rounded float"));
    const answered = await page.$$eval("#print-sheet .blanks", (all) =>
      all.map((p) => p.textContent),
    );
    assert.equal(answered[0], "The answer in decimal: -2147483648 Did it overflow? yes");
    assert.equal(answered[2], "The answer in decimal: 16777219 Did it overflow? no");
    // 16777219 lies halfway between two floats: the tie goes to the even one.
    assert.equal(answered[3], "What the pattern stands for: 16777220 Did it overflow? no");
    await page.close();
  });

  test("one or two exercises a page, A4 and Letter, black on white when dark", async () => {
    const dark = await startBrowser({ dark: true });
    try {
      const { page } = await practise(dark.context, "#practice=5,3");
      await page.evaluate(() => (window.print = () => {}));
      // Pairs, results, key or not, and the pages on each paper.
      const cases = [
        ["5,3", [], false, 1],
        ["5,3", ["sum", "product-float"], false, 1],
        ["5,3; -7,12; 6,7", ["sum", "difference"], false, 3],
        ["5,3; -7,12; 6,7", ["product", "sum-float"], true, 3],
        ["2147483647,2147483647", ["sum", "product"], true, 2],
      ];
      for (const [pairs, kinds, key, count] of cases) {
        const { pages, colours } = await printed(page, pairs, kinds, { key });
        assert.deepEqual(pages, { A4: count, Letter: count }, `${pairs} ${kinds} ${key}`);
        assert.deepEqual(colours, [], "black on white");
      }
      await page.close();
    } finally {
      await dark.close();
    }
  });
});

describe("axe-core", () => {
  for (const theme of ["light", "dark"]) {
    test(`finds nothing in any state of the practice, ${theme}`, async () => {
      const themed = theme === "dark" ? await startBrowser({ dark: true }) : browser;
      try {
        for (const width of [1280, 360]) {
          const { page } = await practise(themed.context, "#practice=5,3");
          await page.setViewport({ width, height: 800 });
          const faults = [];
          const check = async (state) => {
            for (const fault of await accessibilityFaults(page)) faults.push(`${state}: ${fault}`);
          };
          await check("fresh");
          await page.click("#practice-check");
          await check("a wrong answer, told in parts");
          await page.click("#practice-said p button");
          await check("the wrong flags named and marked");
          await page.click("#practice-said li button");
          await check("a wrong flag's step shown");
          await page.click("#practice-hint");
          await check("a hint");
          await page.click("#practice-show");
          await check("the walk shown");
          await page.click('#practice-flags button[data-position="29"]');
          await page.click("#practice-check");
          await check("a right answer");
          await page.click("#practice-builder summary");
          await page.click("#make-link");
          await check("the teacher's link");
          await page.goto(`${pageUrl}#practice=x&ask=toString`);
          await page.waitForFunction(
            () => document.getElementById("practice-notice").textContent !== "",
            WAIT,
          );
          await check("a link with what is left out");
          if (width === 360) {
            await page.screenshot({
              path: besidePage(`quern-practice-${theme}-${browserName}.png`),
              fullPage: true,
            });
          }
          await page.close();
          assert.deepEqual(faults, [], `${width} px, ${theme}`);
        }
      } finally {
        if (themed !== browser) await themed.close();
      }
    });
  }
});
