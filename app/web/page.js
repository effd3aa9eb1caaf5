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
  var buildName = String(window.redrunBuild && redrunBuild.name || '');
  var buildTime = parseInt(buildName.slice(0, 8) || '0', 16) * 1000;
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
  // What the raster cache writes is kept in an IndexedDB of its own as soon as it is written,
  // so that a later visit draws its first frame without rasterising: as it is, since the
  // browser writes it out on a thread of its own while compressing it would hold the file (and
  // the frames) for as long again. A picture's file in the page's memory would double what
  // its texture already holds, so it goes once kept (the canvas draws from the texture), and
  // comes back from the store when the canvas lets the picture go (Module.redrunReleased). A
  // later visit reads, while the WebAssembly comes, what the last start of its kind (its screen
  // and scene) drew before its first frame, and writes it into the cache's folder before main;
  // then, behind the frames, this screen's other entries, those the latest visit drew first and
  // in the order it drew them, as many as fit beside the canvas's pictures (kSpriteBytes): each
  // goes once read and the next one comes in its place. The build's pictures of the menu's first
  // frame (below) are kept and let go like the ones rasterised here.
  var rasters = {
    db: null, read: null, busy: 0,  // busy: entries being kept
    // name -> 'written' (rasterised here, its file waiting to be kept), 'built' (the build's,
    // its file waiting to be kept and read), 'file' (kept, its file in memory, not yet read),
    // 'shown' (its picture a texture, no file) or 'stored' (in the store only)
    state: {},
    order: {},   // name -> { screen, visit, at, bytes, build }: what the store holds
    visit: Date.now(),
    touched: [],  // entries of earlier visits drawn in this one, to note so in the store
    files: [],   // names in 'file', the first to go first when room is needed
    fileSize: {},
    fileBytes: 0,
    wanted: [],  // names to bring back into memory, the first first
    bringing: false,
    startSeen: false,  // whether the store held what the last start of this kind drew
    first: [],   // the entries this visit drew before its first frame
    early: [],   // and in the kEarlyMs after it
    needed: {},  // the entries the last start of this kind drew before its first frame
    soon: {},    // and after it
  };
  var kMostRasters = 400;  // past this many (old screen sizes), the store starts again
  // The canvas's pictures and the entries in memory together stay within this (the canvas's
  // share as the engine counts it); the start brings back at most kStartBytes before main, so
  // that it does not wait for more than its first frame needs.
  var kSpriteBytes = 46e6;
  var kStartBytes = 16e6;
  var kBatchBytes = 4e6;
  var kEarlyMs = 3000;  // a start's first seconds: a world's first hazards come in
  function roomForFiles() {
    // Before the first frame, the start may read the store while the WebAssembly is still on
    // its way: the canvas holds nothing then.
    if (!firstFrameDone) return kStartBytes;
    var pictures = Module['_redrunPictureBytes'] ? Module['_redrunPictureBytes']() : 0;
    return kSpriteBytes - pictures;
  }
  // The canvas's size in device pixels as the game will see it; pictures are sized from it.
  function screenOf() {
    var box = Module['canvas'] && Module['canvas'].getBoundingClientRect();
    if (!box || !box.width) return '';
    // As SDL sizes the canvas: its CSS size at the (capped) device-pixel ratio, truncated.
    var ratio = window.devicePixelRatio || 1;
    return Math.floor(box.width * ratio) + 'x' + Math.floor(box.height * ratio);
  }
  function openRasters() {
    return new Promise(function (done, failed) {
      if (!window.indexedDB) return failed(new Error('no IndexedDB'));
      var request = indexedDB.open('redrun-rasters', 4);
      request.onupgradeneeded = function () {
        // The earlier versions' entries were compressed, whole and had no order; a new build
        // rasterises again anyway.
        var db = request.result;
        Array.prototype.slice.call(db.objectStoreNames).forEach(function (name) {
          db.deleteObjectStore(name);
        });
        db.createObjectStore('pictures');
        db.createObjectStore('order');    // name -> { screen, visit, at, bytes, build }
        db.createObjectStore('starts');   // startKind() -> { first, early }: what it drew
      };
      request.onsuccess = function () { done(request.result); };
      request.onerror = function () { failed(request.error); };
    });
  }
  function requested(request) {
    return new Promise(function (done, failed) {
      request.onsuccess = function () { done(request.result); };
      request.onerror = function () { failed(request.error); };
    });
  }
  // A start's kind: the screen and the scene it opens on.
  function startKind() {
    var at = args.indexOf('--scene');
    return screenOf() + ' ' + (at >= 0 ? args[at + 1] : '');
  }
  // What the store holds: every entry's record, and what this kind of start drew before its
  // first frame and in its first seconds.
  function readOrder() {
    return rasters.opened.then(function (db) {
      rasters.db = db;
      var transaction = db.transaction(['order', 'starts']);
      var store = transaction.objectStore('order');
      return Promise.all([requested(store.getAllKeys()), requested(store.getAll()),
                          requested(transaction.objectStore('starts').get(startKind()))]);
    }).then(function (found) {
      found[0].forEach(function (name, i) {
        rasters.order[name] = found[1][i];
        rasters.state[name] = 'stored';
      });
      var start = found[2] || { first: [], early: [] };
      rasters.startSeen = !!found[2];
      rasters.first = start.first.slice();  // a start's first frame shows what its state says
      start.first.forEach(function (name) { rasters.needed[name] = true; });
      start.early.forEach(function (name) { rasters.soon[name] = true; });
    });
  }
  // This screen's entries in the order they come back: what this kind of start drew before its
  // first frame, then what it drew in its first seconds, then the latest visit's in the order it
  // drew them, then the earlier visits'.
  function sortWanted() {
    var screen = screenOf();
    var needed = function (name) {
      return rasters.needed[name] ? 0 : rasters.soon[name] ? 1 : 2;
    };
    var order = rasters.order;
    rasters.wanted = Object.keys(order).filter(function (name) {
      return order[name].screen === screen;
    }).sort(function (a, b) {
      return needed(a) - needed(b) || (order[b].visit || 0) - (order[a].visit || 0) ||
             order[a].at - order[b].at;
    });
  }
  // What this start drew before its first frame and in its first seconds, for the next start
  // of its kind.
  var firstFrameAt = 0;
  function drawnAtStart(name) {
    var list = !firstFrameDone ? rasters.first
        : performance.now() < firstFrameAt + kEarlyMs ? rasters.early : null;
    if (list && rasters.first.indexOf(name) < 0 && rasters.early.indexOf(name) < 0) list.push(name);
  }
  var startKept = false;
  function keepStart(last) {
    if (!rasters.db) return;
    var transaction = rasters.db.transaction('starts', 'readwrite');
    rasters.busy++;
    transaction.oncomplete = transaction.onabort = function () {
      rasters.busy--;
      if (last) startKept = true;
    };
    transaction.objectStore('starts').put({ first: rasters.first.slice(-64), early: rasters.early },
                                          startKind());
  }
  function fileOf(name) {
    return cacheDir + '/' + name;
  }
  function addFile(name, bytes) {
    dropFile(name);
    rasters.state[name] = 'file';
    rasters.files.push(name);
    rasters.fileSize[name] = bytes;
    rasters.fileBytes += bytes;
  }
  function dropFile(name) {
    var at = rasters.files.indexOf(name);
    if (at < 0) return;
    rasters.files.splice(at, 1);
    rasters.fileBytes -= rasters.fileSize[name];
    delete rasters.fileSize[name];
  }
  function removeFile(name) {
    dropFile(name);
    try {
      FS.unlink(fileOf(name));
    } catch (e) {
      // Gone already.
    }
  }
  // The next wanted entries that fit beside those in memory: at the start, what it draws first,
  // and behind the frames a few megabytes at a time.
  function nextWanted(all) {
    var names = [];
    var bytes = rasters.fileBytes;
    var room = roomForFiles();
    while (rasters.wanted.length) {
      var name = rasters.wanted[0];
      var entry = rasters.order[name];
      if (!entry || rasters.state[name] !== 'stored') {
        rasters.wanted.shift();
        continue;
      }
      // The start takes what its first frame needs, whatever that takes, and what its first
      // seconds need as far as it fits; the rest comes behind the frames.
      if (all && rasters.needed[name]) {
        names.push(rasters.wanted.shift());
        continue;
      }
      if (bytes + entry.bytes > room || (all && !rasters.soon[name])) break;
      bytes += entry.bytes;
      names.push(rasters.wanted.shift());
      if (!all && (bytes - rasters.fileBytes > kBatchBytes || names.length >= 32)) break;
    }
    return names;
  }
  // An entry is stored in pieces of kPiece bytes ("name#0", "name#1", ...): behind the frames,
  // a screen-high picture read back whole would take one task of a tenth of a second or more.
  var kPiece = 1 << 20;
  function pieces(bytes) {
    return Math.max(1, Math.ceil(bytes / kPiece));
  }
  // The entries' pixels from the store: [name, bytes] each (null for one not all there). At
  // the start all at once; behind the frames a piece a task (`spread`).
  function fetchEntries(names, spread) {
    if (!names.length) return Promise.resolve([]);
    var store = spread ? null : rasters.db.transaction('pictures').objectStore('pictures');
    function piece(name, i) {
      if (!spread) return requested(store.get(name + '#' + i));
      return new Promise(function (done) { setTimeout(done, 0); }).then(function () {
        return requested(rasters.db.transaction('pictures').objectStore('pictures')
                             .get(name + '#' + i));
      });
    }
    return Promise.all(names.map(function (name) {
      var size = rasters.order[name].bytes;
      var bytes = new Uint8Array(size);
      var chain = Promise.resolve(true);
      for (var i = 0; i < pieces(size); ++i) {
        chain = (function (i, before) {
          var got = spread ? before.then(function (ok) { return ok && piece(name, i); })
                           : Promise.all([before, piece(name, i)]).then(function (both) {
                               return both[0] && both[1];
                             });
          return got.then(function (part) {
            if (!part || part.length + i * kPiece > size) return false;
            bytes.set(part, i * kPiece);
            return true;
          });
        })(i, chain);
      }
      return chain.then(function (ok) { return ok ? [name, bytes] : null; });
    }));
  }
  function placeEntries(found) {
    found.forEach(function (entry) {
      // Rasterised again meanwhile, or gone from the store: nothing to bring.
      if (!entry || rasters.state[entry[0]] !== 'stored') return;
      FS.mkdirTree(cacheDir);
      // The store's copy becomes the file's own: no second copy of a big picture.
      FS.writeFile(fileOf(entry[0]), entry[1], { canOwn: true });
      addFile(entry[0], entry[1].length);
    });
  }
  // Behind the frames: the next wanted entry, while there is room for it.
  function bringBack() {
    if (rasters.bringing || !rasters.db) return;
    var names = nextWanted(false);
    if (!names.length) return;
    rasters.bringing = true;
    fetchEntries(names, true).then(placeEntries).catch(function (err) {
      console.info('redrun: pictures not brought back from the store (' + err + ')');
    }).then(function () {
      rasters.bringing = false;
      setTimeout(bringBack, 0);
    });
  }
  // The canvas let this entry's picture go: its entry comes back into memory ahead of the
  // others, so that drawing it again reads it instead of rasterising it.
  Module['redrunReleased'] = function (name) {
    var state = rasters.state[name];
    if (state === 'written') {
      addFile(name, rasters.written[name].bytes);  // not kept yet: its file stays
      makeRoom(0);
    } else if (state === 'shown' && rasters.order[name]) {
      rasters.state[name] = 'stored';
      var at = rasters.wanted.indexOf(name);
      if (at >= 0) rasters.wanted.splice(at, 1);
      rasters.wanted.unshift(name);
      makeRoom(rasters.order[name].bytes);
    }
    if (firstFrameDone) setTimeout(bringBack, 0);
  };
  // Kept entries in memory go back to the store, the oldest first, until `bytes` more fit.
  function makeRoom(bytes) {
    var room = roomForFiles();
    for (var i = 0; i < rasters.files.length && rasters.fileBytes + bytes > room;) {
      var oldest = rasters.files[i];
      if (!rasters.order[oldest] || rasters.state[oldest] !== 'file') {
        ++i;  // not kept yet
        continue;
      }
      removeFile(oldest);
      rasters.state[oldest] = 'stored';
      rasters.wanted.push(oldest);
    }
  }
  // Kept at once: IndexedDB takes its own copy of the bytes as they are put, so the file can go
  // as soon as the canvas has its picture (a big one is read back into its texture right after
  // it is written), or else once the store has it.
  function keep(name) {
    var node, bytes;
    try {
      node = FS.lookupPath(fileOf(name)).node;
      ownRead = true;
      bytes = FS.readFile(fileOf(name));
    } catch (e) {
      return;  // replaced again meanwhile: the next write names it again
    } finally {
      ownRead = false;
    }
    var entry = rasters.written[name];
    var transaction = rasters.db.transaction(['pictures', 'order'], 'readwrite');
    var pictures = transaction.objectStore('pictures'), order = transaction.objectStore('order');
    if (Object.keys(rasters.order).length > kMostRasters) {
      pictures.clear();
      order.clear();
      Object.keys(rasters.order).forEach(function (other) {
        if (rasters.state[other] === 'stored') delete rasters.state[other];
      });
      rasters.order = {};
    }
    for (var i = 0; i < pieces(bytes.length); ++i)
      pictures.put(bytes.slice(i * kPiece, (i + 1) * kPiece), name + '#' + i);
    order.put(entry, name);
    rasters.order[name] = entry;
    rasters.busy++;
    transaction.oncomplete = function () {
      rasters.busy--;
      // The build's, not drawn yet: in memory as one brought back from the store is.
      if (rasters.state[name] === 'built') {
        addFile(name, bytes.length);
        makeRoom(0);
        return;
      }
      // Kept: the file goes, unless it was written again meanwhile or its picture let go.
      if (rasters.state[name] !== 'written') return;
      try {
        if (FS.lookupPath(fileOf(name)).node !== node) return;
      } catch (e) {
        return;
      }
      FS.unlink(fileOf(name));
      rasters.state[name] = 'shown';
    };
    transaction.onabort = function () {
      rasters.busy--;
      if (rasters.order[name] === entry) delete rasters.order[name];
      console.info('redrun: pictures not kept for the next visit (' + transaction.error + ')');
    };
  }
  var firstFrameDone = false;
  var ownRead = false;  // the page's own reading of an entry is not the raster cache's
  // The raster cache wrote an entry (beside its place, then renamed there).
  function rasterWritten(path) {
    if (typeof path !== 'string' || path.indexOf(cacheDir + '/') !== 0) return;
    var name = path.slice(cacheDir.length + 1);
    if (/\.part$/.test(name)) return;
    var size = 0;
    try {
      size = FS.stat(path).size;
    } catch (e) {
      return;
    }
    if (rasters.state[name] === 'file') dropFile(name);
    rasters.state[name] = 'written';
    rasters.written[name] =
        { screen: screenOf(), visit: rasters.visit, at: Date.now(), bytes: size, build: buildName };
    drawnAtStart(name);
    // What the first frame writes is kept once it is shown: copying it for the store would
    // hold the first frame.
    if (!firstFrameDone) {
      if (rasters.held.indexOf(name) < 0) rasters.held.push(name);
      return;
    }
    if (rasters.db) keep(name);
    // A new picture on the canvas: entries brought back for later may have to make room.
    setTimeout(function () { makeRoom(0); }, 0);
  }
  // The raster cache read an entry whole: its picture is a texture now.
  function rasterRead(path) {
    if (typeof path !== 'string' || path.indexOf(cacheDir + '/') !== 0) return;
    var name = path.slice(cacheDir.length + 1);
    if (rasters.state[name] === 'built') {
      // The build's picture is a texture now: its file goes once kept, as a rasterised one's.
      rasters.state[name] = 'written';
      drawnAtStart(name);
    }
    if (rasters.state[name] === 'written' && rasters.order[name] &&
        rasters.held.indexOf(name) < 0) {
      // Just written, and in the store's hands.
      FS.unlink(path);
      rasters.state[name] = 'shown';
      return;
    }
    if (rasters.state[name] !== 'file') return;
    drawnAtStart(name);
    removeFile(name);
    rasters.state[name] = 'shown';
    var entry = rasters.order[name];
    if (entry && entry.visit !== rasters.visit) {
      rasters.order[name] = { screen: entry.screen, visit: rasters.visit, at: Date.now(),
                              bytes: entry.bytes, build: entry.build };
      rasters.touched.push(name);
      if (rasters.touched.length === 1) setTimeout(noteTouched, 200);
    }
    if (firstFrameDone) setTimeout(bringBack, 0);
  }
  // Earlier visits' entries drawn in this one are the latest visit's for the next.
  function noteTouched() {
    if (!rasters.db || !rasters.touched.length) return;
    var transaction = rasters.db.transaction('order', 'readwrite');
    var store = transaction.objectStore('order');
    rasters.touched.splice(0).forEach(function (name) {
      if (rasters.order[name]) store.put(rasters.order[name], name);
    });
  }
  rasters.held = [];  // written before the first frame, kept after it
  rasters.written = {};  // name -> { screen, visit, at, bytes, build } of the entries written here
  // Whether what this visit keeps for the next is all kept (benchmarks wait for it).
  window.redrunSettled = false;
  function settled() {
    return packsDone && !rasters.busy && (startKept || !rasters.db);
  }
  Module['redrunLater'] = function () {
    // Pictures rasterised for the first frame (none on a later visit to the same screen).
    window.redrunFirstFrameRasterised =
        Module['_redrunRasterised'] ? Module['_redrunRasterised']() : null;
    firstFrameDone = true;
    firstFrameAt = performance.now();
    fetchLaterPacks();
    if (rasters.db) rasters.held.splice(0).forEach(keep);
    // Kept at once, for a visit closed within its first seconds, and again after them.
    keepStart(false);
    setTimeout(function () { keepStart(true); }, kEarlyMs);
    bringBack();
    (function look() {
      window.redrunSettled = settled();
      if (!window.redrunSettled) setTimeout(look, 250);
    })();
  };

  // --- The first frame's pictures, made by the build ---------------------------------------
  // For the canvas sizes most phones get, the build rasterised what the menu's first frame
  // draws (finish_page.cmake). A visit on a canvas of that size whose store does not hold them
  // from this build fetches them beside the WebAssembly, where the network brings them within a
  // tenth of a second at the rate the script came: over a slower one they would hold up the
  // first frame more than rasterising does. They are then kept like the pictures the page
  // rasterises, and one the store holds comes back before main as what the first frame needs.
  var kMostPictureMs = 100;
  function soonEnough(bytes) {
    var script = (performance.getEntriesByType ? performance.getEntriesByType('resource') : [])
        .filter(function (entry) { return /\/redrun\.js$/.test(entry.name); })[0];
    if (!script) return false;
    if (!script.transferSize) return true;  // from a cache, as the pictures would be
    var rate = script.encodedBodySize / Math.max(1, script.responseEnd - script.responseStart);
    return bytes / rate <= kMostPictureMs;
  }
  function builtForScreen() {
    var size = screenOf();
    return ((window.redrunBuild && redrunBuild.pictures) || []).filter(function (p) {
      return p.sizes.indexOf(size) >= 0;
    })[0] || null;
  }
  // The build's pictures, written into the cache's folder before main (over any the store
  // brought back under their names: an earlier build's would be rasterised again), to be kept
  // once the first frame is shown.
  function placeBuilt(built) {
    built.forEach(function (entry) {
      var name = entry[0];
      FS.mkdirTree(cacheDir);
      if (rasters.state[name] === 'file') dropFile(name);
      FS.writeFile(fileOf(name), entry[1]);  // a copy: the pack's buffer goes
      rasters.state[name] = 'built';
      rasters.written[name] = { screen: screenOf(), visit: rasters.visit, at: Date.now(),
                                bytes: entry[1].length, build: buildName };
      if (rasters.held.indexOf(name) < 0) rasters.held.push(name);
    });
  }

  // Read (and the build's pictures fetched) while the WebAssembly is fetched and compiled;
  // written into the cache's folder once the data folder is mounted. Whatever waits for the
  // canvas's size runs after this script (the ratio's cap below is in place by then).
  rasters.opened = openRasters();
  var orderRead = readOrder();
  var builtKept = Promise.all([
    Promise.resolve().then(builtForScreen),
    orderRead.catch(function () {}),
  ]).then(function (both) {
    var made = both[0];
    var kept = !!made && made.names.every(function (name) {
      return rasters.order[name] && rasters.order[name].build === buildName;
    });
    // A kind of start seen before brings back what it drew first; the build's pictures stand
    // in for that of one not seen yet.
    if (kept && !rasters.startSeen) {
      made.names.forEach(function (name) { rasters.needed[name] = true; });
    }
    return { made: made, kept: kept };
  });
  rasters.read = orderRead.then(function () { return builtKept; }).then(function () {
    sortWanted();
    return fetchEntries(nextWanted(true));
  }).catch(function (err) {
    console.info('redrun: no pictures kept from an earlier visit (' + err + ')');
    return [];
  });
  rasters.built = builtKept.then(function (built) {
    if (!built.made || built.kept || !soonEnough(built.made.bytes)) return [];
    return fetch(built.made.file).then(function (response) {
      if (!response.ok) throw new Error(built.made.file + ': HTTP ' + response.status);
      return response.arrayBuffer();
    }).then(entriesOf);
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
        placeBuilt(read[1]);
        placeEntries(read[0]);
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
      // It reads an entry whole, or gives up on it and writes it again.
      // A read that stops at the header (a picture of another size) leaves the entry.
      var close = FS.close;
      FS.close = function (stream) {
        var path = stream && stream.path;
        var whole = !!(!ownRead && stream && stream.node && (stream.flags & 3) === 0 &&
                       stream.position > 0 && stream.position >= stream.node.usedBytes);
        var result = close.apply(FS, arguments);
        if (whole) rasterRead(path);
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
