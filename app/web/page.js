// Runs before the game starts: the program's options come from the page's address, and the
// data folder (the settings stores, the device id) lives on IndexedDB so that progress outlives
// the tab.
(function () {
  'use strict';

  // ?scene=2&seed=5&autoplay&seconds=30 -> --scene 2 --seed 5 --autoplay --seconds 30
  var args = [];
  var dataDir = '/data';
  new URLSearchParams(window.location.search).forEach(function (value, key) {
    args.push('--' + key);
    if (value !== '') args.push(value);
    if (key === 'data-dir') dataDir = value;
  });
  if (args.indexOf('--data-dir') < 0) args.push('--data-dir', dataDir);

  // ?replay=NAME plays the recording NAME that sits beside the page: it is fetched into the
  // page's memory before main runs. Only a plain file name is taken, so an address cannot
  // point the page at another folder or site.
  var replayAt = args.indexOf('--replay');
  var replayName = replayAt >= 0 ? args[replayAt + 1] : null;
  if (replayName !== null && replayName !== undefined) {
    if (/^[A-Za-z0-9][A-Za-z0-9._-]*$/.test(replayName)) {
      args[replayAt + 1] = '/recordings/' + replayName;
    } else {
      console.error('redrun: --replay takes the name of a file beside the page, not "' +
                    replayName + '"');
      replayName = null;
    }
  }
  Module['arguments'] = args;

  var syncing = false;
  var dirty = false;

  // Writes what changed in the data folder to IndexedDB. One sync at a time; writes that come
  // while one runs are taken by the next.
  function flush() {
    if (syncing || !dirty) return;
    syncing = true;
    dirty = false;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error('redrun: progress not kept in the browser (' + err + ')');
      flush();
    });
  }

  // Every change under the data folder marks it; the sync runs once the frame that made the
  // change has returned, so a frame's writes (a store's commit and its journal) go together.
  function under(path) {
    return typeof path === 'string' && (path === dataDir || path.indexOf(dataDir + '/') === 0) &&
        persistent(path);
  }
  function changed() {
    if (dirty) return;
    dirty = true;
    setTimeout(flush, 0);
  }
  function watch(name, pathOf) {
    var original = FS[name];
    FS[name] = function () {
      var result = original.apply(FS, arguments);
      if (under(pathOf.apply(null, arguments))) changed();
      return result;
    };
  }

  // The raster cache is kept apart from the progress (rasters.*, below): in the data folder's
  // IndexedDB it would make the first visit's syncs megabytes long, holding up the small
  // writes that matter.
  var cacheDir = dataDir + '/raster-cache';
  function persistent(path) {
    return path !== cacheDir && path.indexOf(cacheDir + '/') !== 0;
  }

  // Every file of the build gets the build's own time: the raster cache takes a picture for
  // its sprite's when the file's size and time match, and a file written by the page would
  // otherwise be new on every visit.
  var buildTime = parseInt(String(window.redrunBuild && redrunBuild.name || '0').slice(0, 8), 16) *
      1000;
  function stamp(path) {
    try {
      FS.utime(path, buildTime, buildTime);
    } catch (e) {
      // Gone already: nothing to stamp.
    }
  }
  function stampTree(path) {
    var skip = ['/dev', '/proc', '/tmp', '/home', dataDir, '/recordings'];
    if (skip.indexOf(path) >= 0) return;
    var node = FS.stat(path);
    if (!FS.isDir(node.mode)) return stamp(path);
    FS.readdir(path).forEach(function (name) {
      if (name !== '.' && name !== '..') stampTree((path === '/' ? '' : path) + '/' + name);
    });
  }

  // --- The packs behind the first frame ----------------------------------------------------
  // The first pack (redrun.data) holds what the menu draws; the worlds' sprites and the sounds
  // come after the first frame, in that order: a world entered before its sprites have come
  // waits for them with its loading text, and a sound named before it has come plays once it
  // has (the program knows what is to come from the list the first pack holds). Each pack is a
  // 32-bit length, that much JSON naming [path, start, size] and the files (app/web/pack.py);
  // all its files are written in one go, so a world sees the whole of a pack or none of it.
  var packs = ['redrun-sprites.data', 'redrun-sounds.data'];
  var packsFetched = {};
  function fetchPack(name) {
    if (!packsFetched[name]) {
      packsFetched[name] = fetch(name).then(function (response) {
        if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
        return response.arrayBuffer();
      });
    }
    return packsFetched[name];
  }
  function entriesOf(buffer) {
    var head = new DataView(buffer).getUint32(0, true);
    var index = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, head)));
    var start = 4 + head;
    return index.map(function (entry) {
      return [entry[0], new Uint8Array(buffer, start + entry[1], entry[2])];
    });
  }
  function unpack(name, buffer) {
    entriesOf(buffer).forEach(function (entry) {
      var path = entry[0];
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, entry[1]);
      stamp(path);
    });
  }
  // A run with nobody to wait for (a replay, headless) has every pack before it starts; one
  // that starts in a world has that world's sprites.
  var before = [];
  if (['--replay', '--headless', '--screenshot', '--soak'].some(function (o) {
    return args.indexOf(o) >= 0;
  })) {
    before = packs.slice();
  } else if (args.indexOf('--scene') >= 0 && Number(args[args.indexOf('--scene') + 1]) >= 2) {
    before = [packs[0]];
  }
  var packsDone = false;
  function fetchLaterPacks() {
    var chain = Promise.resolve();
    packs.forEach(function (name) {
      if (before.indexOf(name) >= 0) return;
      chain = chain.then(function () { return fetchPack(name); }).then(function (buffer) {
        unpack(name, buffer);
      });
    });
    chain.then(function () {
      packsDone = true;
    }, function (err) {
      console.error('redrun: the rest of the game could not be fetched (' + err.message + ')');
    });
  }

  // --- Pictures kept across visits ---------------------------------------------------------
  // What the raster cache wrote is kept, compressed, in an IndexedDB of its own and written
  // back into the cache's folder before main runs, so that a later visit draws its first frame
  // without rasterising. Written behind the frames, after the first one, a few at a time.
  var rasters = { db: null, read: null, kept: {}, waiting: [], busy: false };
  var kMostRasters = 400;  // past this many (old screen sizes), the store starts again
  function openRasters() {
    return new Promise(function (done, failed) {
      if (!window.indexedDB || !window.CompressionStream) return failed(new Error('no IndexedDB'));
      var request = indexedDB.open('redrun-rasters', 1);
      request.onupgradeneeded = function () { request.result.createObjectStore('pictures'); };
      request.onsuccess = function () { done(request.result); };
      request.onerror = function () { failed(request.error); };
    });
  }
  function through(bytes, stream) {
    return new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer();
  }
  function readRasters() {
    return rasters.opened.then(function (db) {
      rasters.db = db;
      return new Promise(function (done, failed) {
        var found = [];
        var cursor = db.transaction('pictures').objectStore('pictures').openCursor();
        cursor.onsuccess = function () {
          var at = cursor.result;
          if (!at) return done(found);
          found.push([at.key, at.value]);
          at.continue();
        };
        cursor.onerror = function () { failed(cursor.error); };
      });
    }).then(function (found) {
      return Promise.all(found.map(function (entry) {
        return through(entry[1], new DecompressionStream('gzip')).then(function (bytes) {
          return [entry[0], new Uint8Array(bytes)];
        });
      }));
    });
  }
  // A picture is compressed a piece at a time, each piece in an idle moment of its own: whole,
  // one takes tens of milliseconds on a phone, and four of them held up a frame by a third of a
  // second at a run's start. Read from the file's own storage (the cache replaces an entry by
  // renaming a new file over it, so this one is not written meanwhile), not copied whole.
  var kRasterPiece = 256 * 1024;
  function idle() {
    return new Promise(function (done) {
      if (window.requestIdleCallback) requestIdleCallback(done, { timeout: 1000 });
      else setTimeout(done, 0);
    });
  }
  function compressed(name) {
    var node;
    try {
      node = FS.lookupPath(cacheDir + '/' + name).node;
    } catch (e) {
      return Promise.resolve(null);  // replaced again meanwhile: the next write names it again
    }
    var bytes = node.contents ? node.contents.subarray(0, node.usedBytes) : new Uint8Array(0);
    var stream = new CompressionStream('gzip');
    var writer = stream.writable.getWriter();
    var packed = new Response(stream.readable).arrayBuffer();
    function from(at) {
      if (at >= bytes.length) return writer.close();
      return idle().then(function () {
        return writer.write(bytes.slice(at, at + kRasterPiece));
      }).then(function () { return from(at + kRasterPiece); });
    }
    return Promise.all([packed, from(0)]).then(function (done) { return [name, done[0]]; });
  }
  function keepRasters() {
    if (rasters.busy || !rasters.db || !rasters.waiting.length) return;
    rasters.busy = true;
    var names = rasters.waiting.splice(0, 4);
    var packed = [];
    names.reduce(function (chain, name) {
      return chain.then(function () { return compressed(name); }).then(function (entry) {
        packed.push(entry);
      });
    }, Promise.resolve()).then(function () {
      return new Promise(function (done, failed) {
        var transaction = rasters.db.transaction('pictures', 'readwrite');
        var store = transaction.objectStore('pictures');
        if (Object.keys(rasters.kept).length > kMostRasters) {
          store.clear();
          rasters.kept = {};
        }
        packed.forEach(function (entry) {
          if (!entry) return;
          store.put(entry[1], entry[0]);
          rasters.kept[entry[0]] = true;
        });
        transaction.oncomplete = done;
        transaction.onerror = function () { failed(transaction.error); };
      });
    }).catch(function (err) {
      console.info('redrun: pictures not kept for the next visit (' + err + ')');
    }).then(function () {
      rasters.busy = false;
      setTimeout(keepRasters, 0);
    });
  }
  var firstFrameDone = false;
  function rasterWritten(path) {
    if (typeof path !== 'string' || path.indexOf(cacheDir + '/') !== 0) return;
    var name = path.slice(cacheDir.length + 1);
    if (/\.part$/.test(name) || rasters.waiting.indexOf(name) >= 0) return;
    rasters.waiting.push(name);
    if (firstFrameDone) setTimeout(keepRasters, 0);
  }
  // Whether what this visit keeps for the next is all kept (benchmarks wait for it).
  window.redrunSettled = false;
  function settled() {
    return packsDone && !rasters.busy && !rasters.waiting.length;
  }
  Module['redrunLater'] = function () {
    firstFrameDone = true;
    fetchLaterPacks();
    keepRasters();
    (function look() {
      window.redrunSettled = settled();
      if (!window.redrunSettled) setTimeout(look, 250);
    })();
  };

  // Read (and unpacked) while the WebAssembly is fetched and compiled; written into the
  // cache's folder once the data folder is mounted.
  rasters.opened = openRasters();
  rasters.read = readRasters().catch(function (err) {
    console.info('redrun: no pictures kept from an earlier visit (' + err + ')');
    return [];
  });

  // --- The first frame's pictures, made by the build ---------------------------------------
  // For the canvas sizes most phones get, the build rasterised what the menu's first frame
  // draws (finish_page.cmake). A visit on a canvas of that size that has not kept them fetches
  // them beside the WebAssembly, where the network brings them within a tenth of a second at
  // the rate the script came: over a slower one they would hold up the first frame more than
  // rasterising does. They are then kept like the pictures the page rasterises.
  var kMostPictureMs = 100;
  function canvasSize() {
    var box = Module['canvas'] && Module['canvas'].getBoundingClientRect();
    if (!box) return '';
    // As SDL sizes the canvas: its CSS size at the (capped) device-pixel ratio, truncated.
    var ratio = window.devicePixelRatio || 1;
    return Math.floor(box.width * ratio) + 'x' + Math.floor(box.height * ratio);
  }
  function soonEnough(bytes) {
    var script = (performance.getEntriesByType ? performance.getEntriesByType('resource') : [])
        .filter(function (entry) { return /\/redrun\.js$/.test(entry.name); })[0];
    if (!script) return false;
    if (!script.transferSize) return true;  // from a cache, as the pictures would be
    var rate = script.encodedBodySize / Math.max(1, script.responseEnd - script.responseStart);
    return bytes / rate <= kMostPictureMs;
  }
  function keysOf(db) {
    return new Promise(function (done, failed) {
      var request = db.transaction('pictures').objectStore('pictures').getAllKeys();
      request.onsuccess = function () { done(request.result); };
      request.onerror = function () { failed(request.error); };
    });
  }
  // After this script (the ratio's cap below is in place by then).
  rasters.built = Promise.resolve().then(function () {
    var size = canvasSize();
    var made = ((window.redrunBuild && redrunBuild.pictures) || []).filter(function (p) {
      return p.sizes.indexOf(size) >= 0;
    })[0];
    if (!made || !soonEnough(made.bytes)) return [];
    return rasters.opened.then(keysOf, function () { return []; }).then(function (kept) {
      if (made.names.every(function (name) { return kept.indexOf(name) >= 0; })) return [];
      return fetch(made.file).then(function (response) {
        if (!response.ok) throw new Error(made.file + ': HTTP ' + response.status);
        return response.arrayBuffer();
      }).then(entriesOf);
    });
  }).catch(function (err) {
    console.info('redrun: the first frame\'s pictures are rasterised (' + err.message + ')');
    return [];
  });

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    var localSet = IDBFS.getLocalSet;
    IDBFS.getLocalSet = function (mount, callback) {
      localSet(mount, function (err, set) {
        if (!err) {
          Object.keys(set.entries).forEach(function (path) {
            if (!persistent(path)) delete set.entries[path];
          });
        }
        callback(err, set);
      });
    };
    if (replayName) {
      addRunDependency('redrun-replay');
      fetch(replayName, { cache: 'no-store' }).then(function (response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        return response.arrayBuffer();
      }).then(function (bytes) {
        FS.mkdirTree('/recordings');
        FS.writeFile('/recordings/' + replayName, new Uint8Array(bytes));
      }).catch(function (err) {
        // The program then says that the file cannot be read, and exits as on the desktop.
        console.error('redrun: recording "' + replayName + '" not fetched (' + err.message + ')');
      }).finally(function () {
        removeRunDependency('redrun-replay');
      });
    }
    before.forEach(function (name) {
      addRunDependency('redrun-pack-' + name);
      fetchPack(name).then(function (buffer) {
        unpack(name, buffer);
      }).catch(function (err) {
        console.error('redrun: ' + name + ' not fetched (' + err.message + ')');
      }).finally(function () {
        removeRunDependency('redrun-pack-' + name);
      });
    });
    FS.mkdirTree(dataDir);
    FS.mount(IDBFS, {}, dataDir);
    // main() waits for what an earlier visit kept.
    addRunDependency('redrun-data');
    FS.syncfs(true, function (err) {
      if (err) console.error('redrun: earlier progress cannot be read (' + err + ')');
      Promise.all([rasters.read, rasters.built]).then(function (read) {
        var found = read[0], built = read[1];
        if (found.length || built.length) FS.mkdirTree(cacheDir);
        found.forEach(function (entry) {
          FS.writeFile(cacheDir + '/' + entry[0], entry[1]);
          rasters.kept[entry[0]] = true;
        });
        // The build's, over any of an earlier build's that the store kept under their names.
        built.forEach(function (entry) {
          FS.writeFile(cacheDir + '/' + entry[0], entry[1]);
          if (rasters.waiting.indexOf(entry[0]) < 0) rasters.waiting.push(entry[0]);
        });
        watchFiles();
        removeRunDependency('redrun-data');
      });
    });
  });
  // The first pack's files, as the module wrote them before main.
  Module['onRuntimeInitialized'] = function () {
    stampTree('/');
  };

  function watchFiles() {
      watch('write', function (stream) { return stream.path; });
      watch('ftruncate', function (fd) {
        var stream = FS.getStream(fd);
        return stream && stream.path;
      });
      watch('truncate', function (path) { return path; });
      watch('unlink', function (path) { return path; });
      watch('rmdir', function (path) { return path; });
      watch('mkdir', function (path) { return path; });
      watch('rename', function (from) { return from; });
      // The raster cache writes an entry beside its place and renames it there.
      var rename = FS.rename;
      FS.rename = function (from, to) {
        var result = rename.apply(FS, arguments);
        rasterWritten(to);
        return result;
      };
  }

  // What the game asks of the phone (engine/platform/platform_sdl.cpp calls these).
  var shareOutcome = 0;  // 0 pending, 1 shared through the sheet, 2 copied, 3 neither
  var wakeLock = { wanted: false, sentinel: null, asking: false };
  function pageAddress() {
    return window.location.origin + window.location.pathname;
  }
  function copy(text) {
    if (!navigator.clipboard || !navigator.clipboard.writeText) {
      shareOutcome = 3;
      return;
    }
    navigator.clipboard.writeText(text).then(function () { shareOutcome = 2; },
                                             function () { shareOutcome = 3; });
  }
  // The lock is taken only while visible (the browser lets it go when the page is hidden and
  // refuses one for a hidden page), and again when shown while still wanted.
  function holdScreen() {
    if (!wakeLock.wanted || wakeLock.sentinel || wakeLock.asking || !navigator.wakeLock ||
        document.visibilityState !== 'visible') return;
    wakeLock.asking = true;
    navigator.wakeLock.request('screen').then(function (sentinel) {
      wakeLock.asking = false;
      wakeLock.sentinel = sentinel;
      sentinel.addEventListener('release', function () {
        if (wakeLock.sentinel === sentinel) wakeLock.sentinel = null;
      });
      if (!wakeLock.wanted) letScreenGo();
    }, function () {
      // Refused (a battery saver, a policy): the screen may dim, as without the lock.
      wakeLock.asking = false;
    });
  }
  function letScreenGo() {
    var sentinel = wakeLock.sentinel;
    wakeLock.sentinel = null;
    if (sentinel) sentinel.release().catch(function () {});
  }
  Module['redrunPlatform'] = {
    share: function (text) {
      shareOutcome = 0;
      var data = { text: text, url: pageAddress() };
      if (!navigator.share || (navigator.canShare && !navigator.canShare(data))) return copy(text);
      navigator.share(data).then(function () { shareOutcome = 1; }, function (error) {
        // Closed by the player: the sheet was there. Refused: the clipboard does instead.
        if (error && error.name === 'AbortError') shareOutcome = 1;
        else copy(text);
      });
    },
    shareOutcome: function () { return shareOutcome; },
    address: pageAddress,
    // A browser refuses (and warns of) a vibration before the player has touched the page.
    vibrate: function (milliseconds) {
      var active = navigator.userActivation ? navigator.userActivation.hasBeenActive : true;
      if (navigator.vibrate && active) navigator.vibrate(milliseconds);
    },
    keepScreenOn: function (on) {
      wakeLock.wanted = on;
      if (on) holdScreen();
      else letScreenGo();
    },
  };
  document.addEventListener('visibilitychange', holdScreen);

  // Leaving the page: what is still unsynced goes now.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flush();
  });
  window.addEventListener('pagehide', flush);
})();

// The canvas's pixels are the screen's up to 1600 tall (the engine's kPhoneScenePixels): a
// phone at three device pixels per point has more than its graphics fill sixty times a second,
// and more than a moving picture shows; the browser stretches the canvas over the rest. SDL
// reads the ratio when it makes the window and at every resize, so a turned phone is measured
// anew.
(function () {
  'use strict';
  var kMostPixels = 1600;
  var own = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
            Object.getOwnPropertyDescriptor(Object.getPrototypeOf(window), 'devicePixelRatio');
  if (!own || !own.get) return;
  var screenRatio = own.get.bind(window);
  Object.defineProperty(window, 'devicePixelRatio', {
    configurable: true,
    get: function () {
      var ratio = screenRatio();
      var tall = Math.max(window.innerHeight, window.innerWidth, 1);
      return Math.max(1, Math.min(ratio, kMostPixels / tall));
    },
  });
})();

// SDL checks a framebuffer each time it draws into a texture (the scene drawn below the
// canvas's resolution, every frame); a browser answers that only once the graphics process has
// done everything sent before it, so each frame would wait for the last one's drawing. A
// framebuffer found complete stays so while the same texture is attached to it.
(function () {
  'use strict';
  [window.WebGLRenderingContext, window.WebGL2RenderingContext].forEach(function (type) {
    if (!type) return;
    var proto = type.prototype;
    var bind = proto.bindFramebuffer, attach = proto.framebufferTexture2D;
    var attachBuffer = proto.framebufferRenderbuffer, check = proto.checkFramebufferStatus;
    var bound = new WeakMap();     // context -> its bound framebuffer
    var texture = new WeakMap();   // framebuffer -> the texture last attached to it
    var complete = new WeakMap();  // framebuffer -> the texture it was found complete with
    proto.bindFramebuffer = function (target, framebuffer) {
      bound.set(this, framebuffer);
      return bind.apply(this, arguments);
    };
    proto.framebufferTexture2D = function (target, attachment, textarget, attachedTexture) {
      var framebuffer = bound.get(this);
      if (framebuffer) texture.set(framebuffer, attachedTexture);
      return attach.apply(this, arguments);
    };
    proto.framebufferRenderbuffer = function () {
      var framebuffer = bound.get(this);
      if (framebuffer) texture.set(framebuffer, null);
      return attachBuffer.apply(this, arguments);
    };
    proto.checkFramebufferStatus = function () {
      var framebuffer = bound.get(this);
      if (framebuffer && texture.get(framebuffer) && complete.get(framebuffer) === texture.get(framebuffer))
        return this.FRAMEBUFFER_COMPLETE;
      var status = check.apply(this, arguments);
      if (framebuffer) {
        if (status === this.FRAMEBUFFER_COMPLETE) complete.set(framebuffer, texture.get(framebuffer));
        else complete.delete(framebuffer);
      }
      return status;
    };
  });
})();
