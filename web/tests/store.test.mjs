// The page's file store on its own, in node: what the contract suite cannot reach through the
// program's layer (links that loop or lead nowhere, names a plain object would misread, the
// page's own calls), with the C library's numbers as the WebAssembly would see them.
//
//   node --test web/tests/store.test.mjs
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { describe, test } from "node:test";
import { runInNewContext } from "node:vm";

const SOURCE = readFileSync(new URL("../store/page-store.js", import.meta.url), "utf8");
const [ENOENT, EEXIST, ENOTDIR, EISDIR, ELOOP, EBADF, ENOTEMPTY] = [44, 20, 54, 31, 32, 8, 55];
const O = { RDONLY: 0, WRONLY: 1, RDWR: 2, CREAT: 0x40, EXCL: 0x80, TRUNC: 0x200 };
const O_NOFOLLOW = 0x20000;
const O_APPEND = 0x400;
const HERE = -100;

// A store of its own, over a small memory of the WebAssembly's.
function newStore() {
  const memory = new Uint8Array(4096);
  const store = runInNewContext(`${SOURCE}; PageStore`, {
    HEAPU8: memory,
    HEAP32: new Int32Array(memory.buffer),
    TextEncoder,
  });
  const errno = (call) => {
    try {
      call();
    } catch (error) {
      if (error instanceof store.Failure) return error.errno;
      throw error;
    }
    return 0;
  };
  const text = (path) => new TextDecoder().decode(store.readFile(path));
  return { store, memory, errno, text };
}

describe("the C library's calls", () => {
  test("a file written, read back, cut and grown reads zeros where it was cut", () => {
    const { store, memory, text } = newStore();
    const fd = store.open(HERE, "/tmp/a", O.RDWR | O.CREAT | O.EXCL, 0o644);
    memory.set(new TextEncoder().encode("abcdef"), 100);
    assert.equal(store.write(fd, 100, 6), 6);
    store.truncate(fd, 2);
    store.truncate(fd, 4);
    assert.equal(store.seek(fd, 0, 0), 0);
    assert.equal(store.read(fd, 200, 100), 4);
    assert.deepEqual([...memory.subarray(200, 204)], [97, 98, 0, 0]);
    assert.equal(store.read(fd, 200, 100), 0, "the end of the file");
    assert.equal(store.seek(fd, 10, 0), 10);
    assert.equal(store.write(fd, 100, 1), 1);
    assert.equal(text("/tmp/a"), "ab\0\0\0\0\0\0\0\0a");
    store.close(fd);
  });

  test("what each way of opening refuses", () => {
    const { store, errno } = newStore();
    store.writeFile("/tmp/file", new Uint8Array([1]));
    store.makeFolder("/tmp/folder");
    store.symlink("file", HERE, "/tmp/link");
    store.symlink("nowhere", HERE, "/tmp/dangling");
    store.symlink("loop-b", HERE, "/tmp/loop-a");
    store.symlink("loop-a", HERE, "/tmp/loop-b");
    const cases = [
      ["/tmp/file", O.RDWR | O.CREAT | O.EXCL, EEXIST],
      ["/tmp/dangling", O.RDWR | O.CREAT | O.EXCL, EEXIST],
      ["/tmp/link", O.RDWR | O_NOFOLLOW, ELOOP],
      ["/tmp/link", O.RDONLY, 0],
      ["/tmp/loop-a", O.RDONLY, ELOOP],
      ["/tmp/folder", O.RDWR, EISDIR],
      ["/tmp/folder", O.RDONLY, 0],
      ["/tmp/missing", O.RDONLY, ENOENT],
      ["/tmp/missing/a", O.RDWR | O.CREAT, ENOENT],
      ["/tmp/file/a", O.RDONLY, ENOTDIR],
      [`/tmp/${"q".repeat(300)}`, O.RDONLY, 37],
    ];
    for (const [path, flags, expected] of cases) {
      assert.equal(
        errno(() => store.open(HERE, path, flags, 0o644)),
        expected,
        `${path} ${flags}`,
      );
    }
  });

  test("a dangling link is followed to make its file; O_APPEND writes at the end", () => {
    const { store, memory, text } = newStore();
    store.symlink("made", HERE, "/tmp/link");
    const fd = store.open(HERE, "/tmp/link", O.WRONLY | O.CREAT | O_APPEND, 0o644);
    memory[0] = 120;
    store.write(fd, 0, 1);
    store.seek(fd, 0, 0);
    store.write(fd, 0, 1);
    assert.equal(text("/tmp/made"), "xx");
  });

  test("an unlinked file stays open; its name is gone, and no other name leads to it", () => {
    const { store, errno } = newStore();
    const fd = store.open(HERE, "/tmp/a", O.RDWR | O.CREAT, 0o644);
    const before = store.statOpen(fd);
    assert.equal(before.links, 1);
    store.unlink(HERE, "/tmp/a");
    assert.equal(store.statOpen(fd).links, 0);
    assert.equal(store.statOpen(fd).ino, before.ino);
    assert.equal(
      errno(() => store.stat(HERE, "/tmp/a", false)),
      ENOENT,
    );
    store.close(fd);
    assert.equal(
      errno(() => store.close(fd)),
      EBADF,
    );
  });

  test("folders: removed only when empty, never unlinked", () => {
    const { store, errno } = newStore();
    store.makeFolder("/tmp/f");
    store.writeFile("/tmp/f/a", new Uint8Array());
    assert.equal(
      errno(() => store.unlink(HERE, "/tmp/f")),
      EISDIR,
    );
    assert.equal(
      errno(() => store.rmdir(HERE, "/tmp/f")),
      ENOTEMPTY,
    );
    store.unlink(HERE, "/tmp/f/a");
    store.rmdir(HERE, "/tmp/f");
    assert.equal(
      errno(() => store.mkdir(HERE, "/tmp/f/g", 0o777)),
      ENOENT,
    );
  });

  test("a duplicate shares the open file's position, above the lowest it is given", () => {
    const { store, memory } = newStore();
    const fd = store.open(HERE, "/tmp/a", O.RDWR | O.CREAT, 0o644);
    const copy = store.control(fd, 1030, 10);
    assert.equal(copy, 10);
    memory[0] = 1;
    store.write(fd, 0, 1);
    assert.equal(store.seek(copy, 0, 1), 1);
  });
});

describe("the page's own calls", () => {
  test("any name is an ordinary name, and a folder lists only its regular files, in order", () => {
    const { store } = newStore();
    store.makeFolder("/run");
    const names = ["__proto__", "hasOwnProperty", "constructor", "b", "a"];
    for (const name of names) store.writeFile(`/run/${name}`, new TextEncoder().encode(name));
    store.symlink("a", HERE, "/run/link");
    store.makeFolder("/run/folder");
    const files = store.files("/run");
    assert.deepEqual([...files.keys()], [...names].sort());
    for (const [name, bytes] of files) assert.equal(new TextDecoder().decode(bytes), name);
  });

  test("a file read is a copy; a folder emptied is empty", () => {
    const { store, text } = newStore();
    store.makeFolder("/page");
    store.writeFile("/page/a", new Uint8Array([65]));
    store.readFile("/page/a")[0] = 66;
    assert.equal(text("/page/a"), "A");
    assert.equal(store.readFile("/page/missing"), null);
    store.makeFolder("/page/inner");
    store.empty("/page");
    assert.deepEqual([...store.files("/page").keys()], []);
    assert.equal(store.readFile("/page/a"), null);
  });

  test("a relative name starts in the current folder", () => {
    const { store, text } = newStore();
    store.makeFolder("/run");
    store.chdir("/run");
    assert.equal(store.cwd(), "/run");
    const fd = store.open(HERE, "Quernlog.txt", O.WRONLY | O.CREAT | O.TRUNC, 0o644);
    store.close(fd);
    assert.equal(text("/run/Quernlog.txt"), "");
    assert.notEqual(store.readFile("../run/Quernlog.txt"), null);
  });
});
