// The C library's file calls, as the WebAssembly imports them, answered by the page's own store
// (page-store.js) in place of emscripten's file system: the page sends only the calls the
// program makes. Each takes its arguments out of the WebAssembly's memory and puts its results
// there; a failure returns its errno as the call's kind of call returns one.
mergeInto(LibraryManager.library, {
  $FileCalls: {
    // A syscall's answer (0 for a call that gives none), or its errno negated; a WASI call's
    // errno, or 0.
    syscall: function (call) {
      try {
        const answer = call();
        return answer === undefined ? 0 : answer;
      } catch (error) {
        if (error instanceof PageStore.Failure) return -error.errno;
        throw error;
      }
    },
    wasi: function (call) {
      const answer = FileCalls.syscall(call);
      return answer < 0 ? -answer : 0;
    },
    // The struct stat the C library knows, at buf.
    putStat: function (buf, stat) {
      HEAPU8.fill(0, buf, buf + 88);
      HEAP32[buf >> 2] = stat.dev;
      HEAP32[(buf + 8) >> 2] = stat.ino;
      HEAP32[(buf + 12) >> 2] = stat.mode;
      HEAP32[(buf + 16) >> 2] = stat.links;
      HEAP32[(buf + 40) >> 2] = stat.size;
      HEAP32[(buf + 48) >> 2] = 4096;
      HEAP32[(buf + 52) >> 2] = Math.ceil(stat.size / 512);
      HEAP32[(buf + 80) >> 2] = stat.ino;
      return 0;
    },
    // The mode comes only with O_CREAT.
    open: function (dirfd, path, flags, varargs) {
      return FileCalls.syscall(() =>
        PageStore.open(dirfd, UTF8ToString(path), flags, flags & 0x40 ? HEAP32[varargs >> 2] : 0),
      );
    },
    stat: function (dirfd, path, buf, follow) {
      return FileCalls.syscall(() =>
        FileCalls.putStat(buf, PageStore.stat(dirfd, UTF8ToString(path), follow)),
      );
    },
    // The lines a test program writes to its standard output and error, each once it ends.
    said: { 1: [], 2: [] },
    say: function (fd, bytes) {
      for (const byte of bytes) {
        if (byte !== 10) {
          FileCalls.said[fd].push(byte);
          continue;
        }
        (fd === 1 ? out : err)(new TextDecoder().decode(new Uint8Array(FileCalls.said[fd])));
        FileCalls.said[fd] = [];
      }
    },
    // Each of the buffers of an iovec array, as [address, length].
    buffers: function (iov, count) {
      return Array.from({ length: count }, (_, i) => [
        HEAPU32[(iov + 8 * i) >> 2],
        HEAPU32[(iov + 8 * i + 4) >> 2],
      ]);
    },
  },

  __syscall_open__deps: ["$FileCalls"],
  __syscall_open: function (path, flags, varargs) {
    return FileCalls.open(-100, path, flags, varargs);
  },
  __syscall_openat__deps: ["$FileCalls"],
  __syscall_openat: function (dirfd, path, flags, varargs) {
    return FileCalls.open(dirfd, path, flags, varargs);
  },
  fd_close__deps: ["$FileCalls"],
  fd_close: function (fd) {
    return FileCalls.wasi(() => PageStore.close(fd));
  },
  fd_read__deps: ["$FileCalls"],
  fd_read: function (fd, iov, count, done) {
    return FileCalls.wasi(() => {
      let read = 0;
      for (const buffer of FileCalls.buffers(iov, count)) {
        const length = buffer[1];
        const got = PageStore.read(fd, buffer[0], length);
        read += got;
        if (got < length) break;
      }
      HEAPU32[done >> 2] = read;
    });
  },
  fd_write__deps: ["$FileCalls"],
  fd_write: function (fd, iov, count, done) {
    return FileCalls.wasi(() => {
      let written = 0;
      for (const buffer of FileCalls.buffers(iov, count)) {
        const at = buffer[0];
        const length = buffer[1];
        if (fd === 1 || fd === 2) FileCalls.say(fd, HEAPU8.subarray(at, at + length));
        else PageStore.write(fd, at, length);
        written += length;
      }
      HEAPU32[done >> 2] = written;
    });
  },
  fd_seek__deps: ["$FileCalls"],
  fd_seek: function (fd, low, high, whence, position) {
    return FileCalls.wasi(() => {
      const at = PageStore.seek(fd, high * 0x100000000 + (low >>> 0), whence);
      HEAPU32[position >> 2] = at >>> 0;
      HEAPU32[(position + 4) >> 2] = Math.floor(at / 0x100000000);
    });
  },
  __syscall_ftruncate64__deps: ["$FileCalls"],
  __syscall_ftruncate64: function (fd, low, high) {
    return FileCalls.syscall(() => PageStore.truncate(fd, high * 0x100000000 + (low >>> 0)));
  },
  __syscall_fcntl64__deps: ["$FileCalls"],
  __syscall_fcntl64: function (fd, command, varargs) {
    return FileCalls.syscall(() =>
      PageStore.control(fd, command, varargs ? HEAP32[varargs >> 2] : 0),
    );
  },
  __syscall_fstat64__deps: ["$FileCalls"],
  __syscall_fstat64: function (fd, buf) {
    return FileCalls.syscall(() => FileCalls.putStat(buf, PageStore.statOpen(fd)));
  },
  __syscall_stat64__deps: ["$FileCalls"],
  __syscall_stat64: function (path, buf) {
    return FileCalls.stat(-100, path, buf, true);
  },
  __syscall_lstat64__deps: ["$FileCalls"],
  __syscall_lstat64: function (path, buf) {
    return FileCalls.stat(-100, path, buf, false);
  },
  __syscall_fstatat64__deps: ["$FileCalls"],
  __syscall_fstatat64: function (dirfd, path, buf, flags) {
    // AT_EMPTY_PATH: the file open at dirfd itself.
    if (flags & 0x1000 && HEAPU8[path] === 0) {
      return FileCalls.syscall(() => FileCalls.putStat(buf, PageStore.statOpen(dirfd)));
    }
    return FileCalls.stat(dirfd, path, buf, (flags & 0x100) === 0);
  },
  __syscall_unlink__deps: ["$FileCalls"],
  __syscall_unlink: function (path) {
    return FileCalls.syscall(() => PageStore.unlink(-100, UTF8ToString(path)));
  },
  __syscall_rmdir__deps: ["$FileCalls"],
  __syscall_rmdir: function (path) {
    return FileCalls.syscall(() => PageStore.rmdir(-100, UTF8ToString(path)));
  },
  __syscall_mkdir__deps: ["$FileCalls"],
  __syscall_mkdir: function (path, mode) {
    return FileCalls.syscall(() => PageStore.mkdir(-100, UTF8ToString(path), mode));
  },
  __syscall_symlink__deps: ["$FileCalls"],
  __syscall_symlink: function (target, path) {
    return FileCalls.syscall(() =>
      PageStore.symlink(UTF8ToString(target), -100, UTF8ToString(path)),
    );
  },
  __syscall_fchmodat__deps: ["$FileCalls"],
  __syscall_fchmodat: function (dirfd, path, mode) {
    return FileCalls.syscall(() => PageStore.chmod(dirfd, UTF8ToString(path), mode));
  },
  __syscall_getdents64__deps: ["$FileCalls"],
  __syscall_getdents64: function (fd, into, count) {
    return FileCalls.syscall(() => PageStore.entries(fd, into, count));
  },
  // No stream of a page is a terminal.
  __syscall_ioctl: function () {
    return -59; // ENOTTY
  },
});
