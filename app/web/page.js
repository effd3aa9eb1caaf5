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

  // The raster cache only saves start-up work and is refilled as sprites are drawn; kept in
  // IndexedDB it would make the first visit's syncs (and every start's read) megabytes long,
  // holding up the small writes that matter. It stays in memory for the visit.
  var cacheDir = dataDir + '/raster-cache';
  function persistent(path) {
    return path !== cacheDir && path.indexOf(cacheDir + '/') !== 0;
  }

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
    FS.mkdirTree(dataDir);
    FS.mount(IDBFS, {}, dataDir);
    // main() waits for what an earlier visit kept.
    addRunDependency('redrun-data');
    FS.syncfs(true, function (err) {
      if (err) console.error('redrun: earlier progress cannot be read (' + err + ')');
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
      removeRunDependency('redrun-data');
    });
  });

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
