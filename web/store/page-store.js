// The page's own file store: folders, regular files and symbolic links in the page's memory, and
// the C library's calls on them that the program's layer and its contract suite make (answered
// through file-calls.js). Its names are ordinary whatever they are: a folder's entries are a Map.
// Permissions are kept but not enforced: the page has one user, and it may do anything.
// A call that fails throws a Failure with the C library's errno, which file-calls.js returns to
// its caller; anything else thrown is a fault, and passes through the WebAssembly as it is.
// eslint-disable-next-line no-unused-vars -- the runtime's and the page's script's, by name
var PageStore = (() => {
  // The numbers of emscripten's C library.
  const ENOENT = 44;
  const EEXIST = 20;
  const ENOTDIR = 54;
  const EISDIR = 31;
  const ELOOP = 32;
  const EBADF = 8;
  const EINVAL = 28;
  const ENOTEMPTY = 55;
  const EBUSY = 10;
  const EFBIG = 22;
  const ENAMETOOLONG = 37;
  const O_ACCMODE = 3;
  const O_WRONLY = 1;
  const O_CREAT = 0x40;
  const O_EXCL = 0x80;
  const O_TRUNC = 0x200;
  const O_APPEND = 0x400;
  const O_NONBLOCK = 0x800;
  const O_DIRECTORY = 0x10000;
  const O_NOFOLLOW = 0x20000;
  const AT_FDCWD = -100;
  const S_IFDIR = 0o40000;
  const S_IFREG = 0o100000;
  const S_IFLNK = 0o120000;
  const F_DUPFD = 0;
  const F_GETFD = 1;
  const F_SETFD = 2;
  const F_GETFL = 3;
  const F_SETFL = 4;
  const F_DUPFD_CLOEXEC = 1030;
  const NAME_MAX = 255;
  const PATH_MAX = 4096;
  const LINKS_FOLLOWED_MAX = 40;
  // What a file may hold: every position is a 32-bit number.
  const SIZE_MAX = 0x7fffffff;
  const DIRENT_SIZE = 280;
  // The standard streams are the page's console, never files of the store.
  const FIRST_FD = 3;

  class Failure {
    constructor(errno) {
      this.errno = errno;
    }
  }
  const fail = (errno) => {
    throw new Failure(errno);
  };

  let lastIno = 0;
  const made = (mode, more) => Object.assign({ ino: ++lastIno, mode, links: 1 }, more);
  const newFolder = (parent, mode = 0o777) =>
    made(S_IFDIR | (mode & 0o7777), { entries: new Map(), parent });
  const newFile = (mode = 0o666) =>
    made(S_IFREG | (mode & 0o7777), { bytes: new Uint8Array(0), size: 0 });
  const kind = (node) => node.mode & 0o170000;
  const isFolder = (node) => kind(node) === S_IFDIR;
  const isFile = (node) => kind(node) === S_IFREG;
  const isLink = (node) => kind(node) === S_IFLNK;

  const root = newFolder(null);
  root.parent = root;
  root.entries.set("tmp", newFolder(root));
  let cwd = { node: root, path: "/" };

  // The folder a name lies in, the name, and what is there (undefined: nothing). A symbolic link
  // on the way is followed, and the last one too when asked.
  function resolve(path, base, followLast, hops = { count: 0 }) {
    if (path === "") fail(ENOENT);
    if (path.length >= PATH_MAX) fail(ENAMETOOLONG);
    let folder = path.startsWith("/") ? root : base;
    const names = path.split("/").filter((name) => name !== "" && name !== ".");
    if (names.length === 0) return { folder, name: ".", node: folder };
    for (let i = 0; ; ++i) {
      const name = names[i];
      if (name.length > NAME_MAX) fail(ENAMETOOLONG);
      const last = i === names.length - 1;
      let node = name === ".." ? folder.parent : folder.entries.get(name);
      if (last && !(node && isLink(node) && followLast)) return { folder, name, node };
      if (!node) fail(ENOENT);
      if (isLink(node)) {
        if (++hops.count > LINKS_FOLLOWED_MAX) fail(ELOOP);
        const reached = resolve(node.target, folder, true, hops);
        if (last) return reached;
        node = reached.node;
        if (!node) fail(ENOENT);
      }
      if (!isFolder(node)) fail(ENOTDIR);
      folder = node;
    }
  }

  // A new entry goes only into a folder that is still there.
  function enter(at, node) {
    if (at.folder.links === 0) fail(ENOENT);
    at.folder.entries.set(at.name, node);
    return node;
  }

  // Open files: each descriptor leads to an open file, which duplicates share.
  const openFiles = new Map();
  function freeFd(lowest) {
    let fd = Math.max(lowest, FIRST_FD);
    while (openFiles.has(fd)) ++fd;
    return fd;
  }
  function opened(fd) {
    const file = openFiles.get(fd);
    if (!file) fail(EBADF);
    return file;
  }
  // Where a call's relative name starts: the current folder, or the folder open at dirfd.
  function base(dirfd) {
    if (dirfd === AT_FDCWD) return cwd.node;
    const node = opened(dirfd).node;
    if (!isFolder(node)) fail(ENOTDIR);
    return node;
  }
  const writes = (file) => (file.flags & O_ACCMODE) !== 0;
  const reads = (file) => (file.flags & O_ACCMODE) !== O_WRONLY;

  // Room for size bytes, the bytes past the old size zero.
  function resize(node, size) {
    if (size > SIZE_MAX) fail(EFBIG);
    if (size > node.bytes.length) {
      const bigger = new Uint8Array(Math.min(Math.max(size, 2 * node.bytes.length), SIZE_MAX));
      bigger.set(node.bytes.subarray(0, node.size));
      node.bytes = bigger;
    } else if (size > node.size) {
      node.bytes.fill(0, node.size, size);
    }
    node.size = size;
  }

  function put(node, at, bytes) {
    const end = at + bytes.length;
    if (end > node.size) resize(node, end);
    node.bytes.set(bytes, at);
  }

  function statOf(node) {
    let size = 4096;
    if (isFile(node)) size = node.size;
    else if (isLink(node)) size = new TextEncoder().encode(node.target).length;
    return { dev: 1, ino: node.ino, mode: node.mode, links: node.links, size };
  }

  // The C library's calls.
  const calls = {
    Failure,

    open(dirfd, path, flags, mode) {
      const exclusive = (flags & O_CREAT) !== 0 && (flags & O_EXCL) !== 0;
      const at = resolve(path, base(dirfd), !exclusive && (flags & O_NOFOLLOW) === 0);
      let node = at.node;
      if (node && exclusive) fail(EEXIST);
      if (!node) {
        if ((flags & O_CREAT) === 0) fail(ENOENT);
        node = enter(at, newFile(mode));
      } else if (isLink(node)) {
        fail(ELOOP);
      }
      const file = { node, flags, position: 0, listed: null };
      if (isFolder(node)) {
        if (writes(file) || (flags & O_CREAT) !== 0) fail(EISDIR);
      } else if ((flags & O_DIRECTORY) !== 0) {
        fail(ENOTDIR);
      } else if ((flags & O_TRUNC) !== 0 && writes(file)) {
        node.size = 0;
      }
      const fd = freeFd(FIRST_FD);
      openFiles.set(fd, file);
      return fd;
    },

    close(fd) {
      opened(fd);
      openFiles.delete(fd);
    },

    // Reads at most count bytes into the WebAssembly's memory at `into`.
    read(fd, into, count) {
      const file = opened(fd);
      if (!reads(file)) fail(EBADF);
      if (isFolder(file.node)) fail(EISDIR);
      const node = file.node;
      const bytes = node.bytes.subarray(Math.min(file.position, node.size), node.size);
      const taken = bytes.subarray(0, count);
      HEAPU8.set(taken, into);
      file.position += taken.length;
      return taken.length;
    },

    // Writes count bytes from the WebAssembly's memory at `from`.
    write(fd, from, count) {
      const file = opened(fd);
      if (!writes(file)) fail(EBADF);
      if ((file.flags & O_APPEND) !== 0) file.position = file.node.size;
      put(file.node, file.position, HEAPU8.subarray(from, from + count));
      file.position += count;
      return count;
    },

    seek(fd, offset, whence) {
      const file = opened(fd);
      const from = [0, file.position, isFile(file.node) ? file.node.size : 0][whence];
      if (from === undefined || from + offset < 0) fail(EINVAL);
      file.position = from + offset;
      return file.position;
    },

    truncate(fd, length) {
      const file = opened(fd);
      if (!writes(file)) fail(EBADF);
      if (!isFile(file.node) || length < 0) fail(EINVAL);
      resize(file.node, length);
    },

    control(fd, command, argument) {
      const file = opened(fd);
      switch (command) {
        case F_DUPFD:
        case F_DUPFD_CLOEXEC: {
          if (argument < 0) fail(EINVAL);
          const fd = freeFd(argument);
          openFiles.set(fd, file);
          return fd;
        }
        case F_GETFD:
        case F_SETFD:
          return 0;
        case F_GETFL:
          return file.flags;
        case F_SETFL: {
          const changeable = O_APPEND | O_NONBLOCK;
          file.flags = (file.flags & ~changeable) | (argument & changeable);
          return 0;
        }
        default:
          return fail(EINVAL);
      }
    },

    stat(dirfd, path, follow) {
      const node = resolve(path, base(dirfd), follow).node;
      if (!node) fail(ENOENT);
      return statOf(node);
    },

    statOpen(fd) {
      return statOf(opened(fd).node);
    },

    unlink(dirfd, path) {
      const at = resolve(path, base(dirfd), false);
      if (!at.node) fail(ENOENT);
      if (isFolder(at.node)) fail(EISDIR);
      at.folder.entries.delete(at.name);
      at.node.links = 0;
    },

    mkdir(dirfd, path, mode) {
      const at = resolve(path, base(dirfd), false);
      if (at.node) fail(EEXIST);
      enter(at, newFolder(at.folder, mode));
    },

    rmdir(dirfd, path) {
      const at = resolve(path, base(dirfd), false);
      if (!at.node) fail(ENOENT);
      if (!isFolder(at.node)) fail(ENOTDIR);
      if (at.node === root || at.node === cwd.node || at.name === "..") fail(EBUSY);
      if (at.name === ".") fail(EINVAL);
      if (at.node.entries.size > 0) fail(ENOTEMPTY);
      at.folder.entries.delete(at.name);
      at.node.links = 0;
    },

    symlink(target, dirfd, path) {
      if (target === "") fail(ENOENT);
      const at = resolve(path, base(dirfd), false);
      if (at.node) fail(EEXIST);
      enter(at, made(S_IFLNK | 0o777, { target }));
    },

    chmod(dirfd, path, mode) {
      const node = resolve(path, base(dirfd), true).node;
      if (!node) fail(ENOENT);
      node.mode = kind(node) | (mode & 0o7777);
    },

    // Writes whole entries of the open folder (struct dirent64) into the WebAssembly's memory
    // at `into`, as many as count bytes hold; 0 at the end.
    entries(fd, into, count) {
      const file = opened(fd);
      const node = file.node;
      if (!isFolder(node)) fail(ENOTDIR);
      if (file.listed === null) file.listed = [[".", node], ["..", node.parent], ...node.entries];
      let written = 0;
      for (; file.position < file.listed.length; ++file.position) {
        if (written + DIRENT_SIZE > count) break;
        const name = file.listed[file.position][0];
        const entry = file.listed[file.position][1];
        const at = into + written;
        HEAPU8.fill(0, at, at + DIRENT_SIZE);
        HEAP32[at >> 2] = entry.ino;
        HEAP32[(at + 8) >> 2] = file.position + 1;
        HEAPU8[at + 16] = DIRENT_SIZE & 0xff;
        HEAPU8[at + 17] = DIRENT_SIZE >> 8;
        HEAPU8[at + 18] = isFolder(entry) ? 4 : isLink(entry) ? 10 : 8;
        HEAPU8.set(new TextEncoder().encode(name), at + 19);
        written += DIRENT_SIZE;
      }
      if (written === 0 && file.position < file.listed.length) fail(EINVAL);
      return written;
    },

    // What the page's script asks of its store, with names it makes itself.
    cwd: () => cwd.path,
    chdir(path) {
      const node = resolve(path, cwd.node, true).node;
      if (!node) fail(ENOENT);
      if (!isFolder(node)) fail(ENOTDIR);
      cwd = { node, path };
    },
    makeFolder(path) {
      calls.mkdir(AT_FDCWD, path, 0o777);
    },
    // The file's bytes, a copy; null when no regular file is there.
    readFile(path) {
      const node = resolve(path, cwd.node, true).node;
      return node && isFile(node) ? node.bytes.slice(0, node.size) : null;
    },
    // Replaces the file's bytes with a copy of these, making the file if it is missing.
    writeFile(path, bytes) {
      const at = resolve(path, cwd.node, true);
      const node = at.node || enter(at, newFile());
      if (!isFile(node)) fail(EISDIR);
      node.size = 0;
      put(node, 0, bytes);
    },
    // The folder's regular files (not what a link leads to) by name, in order, each a copy.
    files(path) {
      const node = resolve(path, cwd.node, true).node;
      if (!node || !isFolder(node)) fail(ENOTDIR);
      return new Map(
        [...node.entries]
          .filter((entry) => isFile(entry[1]))
          .sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0))
          .map((entry) => [entry[0], entry[1].bytes.slice(0, entry[1].size)]),
      );
    },
    // Takes the name out of its folder, whatever it is, and all a folder there holds.
    remove(path) {
      const at = resolve(path, cwd.node, false);
      if (!at.node) return;
      at.folder.entries.delete(at.name);
      at.node.links = 0;
    },
    // Empties the folder.
    empty(path) {
      const node = resolve(path, cwd.node, true).node;
      if (!node || !isFolder(node)) fail(ENOTDIR);
      for (const entry of node.entries.values()) entry.links = 0;
      node.entries.clear();
    },
  };

  return calls;
})();
