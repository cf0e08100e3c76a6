// The system calls of hozzarendeles and hozzarendeles-fa built for
// WebAssembly (an em++ --js-library): standard input, output and error as
// byte arrays of the run that Module.io describes, with no file system.
//
//   Module.io = { input: Uint8Array,   // standard input, read to its end
//                 errLimit: number,    // bytes standard error takes; Infinity for all
//                 errNull: boolean,    // standard error is /dev/null
//                 watch: function }    // if given, called with Module.io after each write
//                                      // to standard error, while the program runs
// After the run Module.io.out and Module.io.err hold what was written
// ({ bytes: Uint8Array, size }: the first size bytes), and Module.io.errFull
// says whether standard error refused a write.
//
// A standard error that is full refuses the write as a full disk does
// (ENOSPC): the program then goes on without its trace, as it does on the
// command line when its trace cannot be written, and still writes its result.
// Only /dev/null is a file: the program looks at it to learn that nobody
// reads its trace.

mergeInto(LibraryManager.library, {
  $hozzaIo: {
    EBADF: 8, ENOENT: 44, ENOSPC: 51, ESPIPE: 70,
    NULL_DEVICE: 1, NULL_INODE: 3,  // what stat says of /dev/null
    S_IFCHR: 0x2000, S_IFIFO: 0x1000,

    // The run's streams, as page/run.js set them up: out, err, errFull and
    // inputAt besides what the caller gave.
    streams: function () { return Module['io']; },

    // Adds len bytes at ptr to a stream, its room doubled where it is full:
    // a trace has millions of lines, each a write of its own.
    append: function (stream, ptr, len) {
      if (stream.size + len > stream.bytes.length) {
        const grown = new Uint8Array(Math.max(stream.bytes.length * 2, stream.size + len, 65536));
        grown.set(stream.bytes.subarray(0, stream.size));
        stream.bytes = grown;
      }
      stream.bytes.set(HEAPU8.subarray(ptr, ptr + len), stream.size);
      stream.size += len;
    },

    // Fills the struct stat at buf: the layout of em++'s C library, 88
    // bytes, st_dev at 0, st_mode at 12, st_nlink at 16, st_ino at 80 (and
    // its low half again at 8).
    STAT_SIZE: 88,
    stat: function (buf, device, inode, mode) {
      HEAPU8.fill(0, buf, buf + hozzaIo.STAT_SIZE);
      HEAP32[buf >> 2] = device;
      HEAP32[(buf + 8) >> 2] = inode;
      HEAP32[(buf + 12) >> 2] = mode;
      HEAP32[(buf + 16) >> 2] = 1;
      HEAP32[(buf + 80) >> 2] = inode;
    },
  },

  // Nothing is held back to flush at the exit: every write goes straight
  // to the run's arrays.
  $flush_NO_FILESYSTEM: function () {},

  fd_write__deps: ['$hozzaIo', '$flush_NO_FILESYSTEM'],
  fd_write: function (fd, iov, iovcnt, pnum) {
    const io = hozzaIo.streams();
    if (fd !== 1 && fd !== 2) return hozzaIo.EBADF;
    let written = 0;
    for (let k = 0; k < iovcnt; ++k) {
      const ptr = HEAP32[(iov + k * 8) >> 2];
      const len = HEAP32[(iov + k * 8 + 4) >> 2];
      let n = len;
      if (fd === 2 && io.errNull) {
        // taken and dropped
      } else if (fd === 2) {
        n = Math.max(0, Math.min(len, io.errLimit - io.err.size));
        hozzaIo.append(io.err, ptr, n);
      } else {
        hozzaIo.append(io.out, ptr, len);
      }
      written += n;
      if (n < len) {
        if (written === 0) {
          io.errFull = true;
          if (io.watch) io.watch(io);
          return hozzaIo.ENOSPC;
        }
        break;
      }
    }
    if (fd === 2 && io.watch) io.watch(io);
    HEAP32[pnum >> 2] = written;
    return 0;
  },

  fd_read__deps: ['$hozzaIo'],
  fd_read: function (fd, iov, iovcnt, pnum) {
    const io = hozzaIo.streams();
    if (fd !== 0) return hozzaIo.EBADF;
    let read = 0;
    for (let k = 0; k < iovcnt; ++k) {
      const ptr = HEAP32[(iov + k * 8) >> 2];
      const len = HEAP32[(iov + k * 8 + 4) >> 2];
      const n = Math.min(len, io.input.length - io.inputAt);
      HEAPU8.set(io.input.subarray(io.inputAt, io.inputAt + n), ptr);
      io.inputAt += n;
      read += n;
      if (n < len) break;
    }
    HEAP32[pnum >> 2] = read;
    return 0;
  },

  fd_close: function (fd) { return 0; },

  fd_seek__deps: ['$hozzaIo'],
  fd_seek: function (fd, offsetLow, offsetHigh, whence, newOffset) { return hozzaIo.ESPIPE; },

  // Standard input, output and error are pipes, except a standard error on
  // /dev/null.
  __syscall_fstat64__deps: ['$hozzaIo'],
  __syscall_fstat64: function (fd, buf) {
    const io = hozzaIo.streams();
    if (fd < 0 || fd > 2) return -hozzaIo.EBADF;
    if (fd === 2 && io.errNull) hozzaIo.stat(buf, hozzaIo.NULL_DEVICE, hozzaIo.NULL_INODE, hozzaIo.S_IFCHR | 438 /* rw-rw-rw- */);
    else hozzaIo.stat(buf, 0, 10 + fd, hozzaIo.S_IFIFO | 384 /* rw------- */);
    return 0;
  },

  __syscall_stat64__deps: ['$hozzaIo'],
  __syscall_stat64: function (path, buf) {
    if (UTF8ToString(path) !== '/dev/null') return -hozzaIo.ENOENT;
    hozzaIo.stat(buf, hozzaIo.NULL_DEVICE, hozzaIo.NULL_INODE, hozzaIo.S_IFCHR | 438 /* rw-rw-rw- */);
    return 0;
  },

  __syscall_lstat64__deps: ['__syscall_stat64'],
  __syscall_lstat64: function (path, buf) { return ___syscall_stat64(path, buf); },

  __syscall_fstatat64__deps: ['__syscall_stat64'],
  __syscall_fstatat64: function (dirfd, path, buf, flags) { return ___syscall_stat64(path, buf); },

  // Every stream is always ready.
  __syscall_poll: function (fds, nfds, timeout) {
    for (let k = 0; k < nfds; ++k) {
      const events = HEAP16[(fds + 8 * k + 4) >> 1];
      HEAP16[(fds + 8 * k + 6) >> 1] = events & 5;  // POLLIN | POLLOUT
    }
    return nfds;
  },
});
