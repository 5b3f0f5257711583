// The practice in a real browser (QUERN_BROWSER): a teacher's link opens its pairs in order, a
// prediction is checked flag by flag against the independent reference, each wrong flag is
// named with the step that decides it, hints come a step at a time, a teacher makes the link
// and prints the worksheet and the answer key, and axe-core finds nothing in any state.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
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

describe("practice", () => {
  test("a teacher's link opens its pairs in order, and leaves out what is not a pair", async () => {
    const { page, log } = await practise(browser.context, "#practice=5,3;-7,12;x,1;3000000000,1");
    assert.equal(await text(page, "practice-pair"), "Pair 1 of 2: 5 and 3");
    assert.match(await text(page, "practice-notice"), /x,1; 3000000000,1 are not two integers/);
    assert.equal(await page.$eval("#practice-previous", (b) => b.disabled), true);
    await page.click("#practice-next");
    assert.equal(await text(page, "practice-pair"), "Pair 2 of 2: -7 and 12");
    assert.equal(await page.$eval("#practice-next", (b) => b.disabled), true);
    assert.deepEqual(log, []);
    await page.close();
  });

  test("all F for the sum of 5 and 3: position 29 is wrong, where a carry enters", async () => {
    const { page } = await practise(browser.context, "#practice=5,3");
    assert.match(await text(page, "practice-task"), /the sum of 5 and 3/);
    await page.click("#practice-check");
    const said = await text(page, "practice-said");
    assert.match(said, /^One flag is wrong:Position 29: should be T\./);
    await page.click("#practice-said button");
    const step = await page.$eval("#practice-help .walk-step", (element) => element.textContent);
    assert.match(step, /^Step \d+ of \d+: Position 29/);
    assert.match(step, /with a carry in/);
    await page.click('#practice-flags button[data-position="29"]');
    await page.click("#practice-check");
    assert.match(
      await text(page, "practice-said"),
      /^Right: every flag of the sum is the program's/,
    );
    await page.close();
  });

  test("each kind of result: the right answer is confirmed, a wrong flag named", async () => {
    const { page } = await practise(browser.context, "#practice=-7,12");
    const right = answers(-7, 12);
    for (const [kind, word] of Object.entries(right)) {
      await choose(page, kind);
      await predict(page, word);
      await page.click("#practice-check");
      assert.match(await text(page, "practice-said"), /^Right: /, kind);
      await page.click('#practice-flags button[data-position="17"]');
      await page.click("#practice-check");
      assert.match(
        await text(page, "practice-said"),
        new RegExp(`^One flag is wrong:Position 17: should be ${word[16]}`),
        kind,
      );
    }
    await page.close();
  });

  test("hints come a step at a time, and Show me gives the whole walk", async () => {
    const { page } = await practise(browser.context, "#practice=6,7&ask=product");
    await page.click("#practice-hint");
    assert.equal(await page.$$eval("#practice-help .walk-step", (all) => all.length), 1);
    await page.click("#practice-hint");
    const titles = await page.$$eval("#practice-help h5", (all) => all.map((h) => h.textContent));
    assert.match(titles[0], /^Step 1 of \d+: The sign$/);
    assert.match(titles[1], /^Step 2 of /);
    await page.click("#practice-show");
    assert.equal(await page.$$eval("#practice-help .walk", (all) => all.length), 1);
    await page.close();
  });

  test("a learner's own pair, and a refused one", async () => {
    const { page } = await practise(browser.context, "#practice");
    await page.type("#own-first", "12");
    await page.type("#own-second", "abc");
    await page.click("#practice-own button");
    assert.match(await text(page, "own-said"), /Type two whole numbers/);
    await page.$eval("#own-second", (input) => (input.value = "-5"));
    await page.click("#practice-own button");
    assert.equal(await text(page, "practice-pair"), "Pair 1 of 1: 12 and -5");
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

  test("the worksheet and the answer key print on A4 and Letter", async () => {
    const { page } = await practise(browser.context, "#practice=5,3;-7,12&ask=sum,product-float");
    await page.evaluate(() => (window.print = () => {}));
    await page.click("#practice-builder summary");
    await page.click("#print-sheet-button");
    const sheet = await page.$$eval("#print-sheet .exercise", (all) => [
      all.map((e) => e.querySelector("h3").textContent),
      all.map((e) => e.querySelector(".flags").textContent.replace(/\s/g, "").length),
    ]);
    assert.deepEqual(sheet[0], [
      "1. the sum of 5 and 3",
      "1. the product as a float of 5 and 3",
      "2. the sum of -7 and 12",
      "2. the product as a float of -7 and 12",
    ]);
    for (const format of ["A4", "Letter"]) {
      const pdf = await page.pdf({ format, printBackground: true });
      assert.equal(Buffer.from(pdf.slice(0, 5)).toString(), "%PDF-");
      writeFileSync(besidePage(`quern-worksheet-${format}-${browserName}.pdf`), pdf);
    }
    await page.click("#print-key-button");
    const key = await page.$$eval("#print-sheet .exercise", (all) =>
      all.map((e) => e.querySelector(".flags").textContent),
    );
    assert.match(key[0], /^(\d+[TF])+/); // the answers' flags are there
    assert.ok(await page.$$eval("#print-sheet .key-steps li", (all) => all.length > 4));
    const pdf = await page.pdf({ format: "A4", printBackground: true });
    writeFileSync(besidePage(`quern-answer-key-${browserName}.pdf`), pdf);
    await page.close();
  });

  for (const theme of ["light", "dark"]) {
    test(`axe-core finds nothing in any state of the practice, ${theme}`, async () => {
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
          await page.click("#practice-said button");
          await check("a wrong answer, its step shown");
          await page.click('#practice-flags button[data-position="29"]');
          await page.click("#practice-check");
          await check("a right answer");
          await page.click("#practice-hint");
          await check("a hint");
          await page.click("#practice-show");
          await check("the walk shown");
          await page.click("#practice-builder summary");
          await page.click("#make-link");
          await check("the teacher's link");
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
