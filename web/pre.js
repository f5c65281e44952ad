// Start-up of the browser edition, run before the game's main().
// - The save folder lives in the page's persistent storage: IndexedDB mounted at /persistent,
//   read in before main() runs, written back after every save (Module.rovantaPersist).
// - The game's arguments come from the page address: the backend is the page's own origin
//   (rovanta-cloud serves the page at /play/), ?offline plays without one, ?lang=Romanian.
// - The canvas fills the viewport (the page's style); SDL draws it in device pixels.
var Module = typeof Module !== 'undefined' ? Module : {};
(function() {
  var params = new URLSearchParams(location.search);
  var args = ['--data-dir', '/persistent/rovanta'];
  if (params.has('offline')) args.push('--backend', 'offline');
  else args.push('--backend', params.get('backend') || location.origin);
  if (params.get('lang')) args.push('--lang', params.get('lang'));
  if (params.get('account')) args.push('--account', params.get('account'));
  if (params.get('seed')) args.push('--seed', params.get('seed'));
  // The page's style sizes the canvas to the viewport; SDL follows a canvas whose style size differs
  // from the size asked for here (then in device pixels, and again after every resize or turn).
  args.push('--size', '320x180');
  Module.arguments = args;
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function() {
    ENV.ROVANTA_ASSETS = '/assets';
    FS.mkdir('/persistent');
    FS.mount(IDBFS, {}, '/persistent');
    addRunDependency('rovanta-storage');
    FS.syncfs(true, function(err) {
      if (err) console.log('storage: cannot read saved files: ' + err);
      removeRunDependency('rovanta-storage');
    });
  });
  var syncing = false, again = false;
  Module.rovantaPersist = function() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function(err) {
      syncing = false;
      if (err) console.log('storage: cannot write saved files: ' + err);
      Module.rovantaSyncs = (Module.rovantaSyncs || 0) + 1;
      if (again) { again = false; Module.rovantaPersist(); }
    });
  };
  // A tab going to the background may be closed without further notice.
  document.addEventListener('visibilitychange', function() {
    if (document.visibilityState === 'hidden' && Module.rovantaPersist) Module.rovantaPersist();
  });
  // Browsers start sound only after a user action; some count the end of a touch, not its start.
  ['touchend', 'pointerup', 'keydown'].forEach(function(ev) {
    document.addEventListener(ev, function() {
      try {
        if (typeof AL !== 'undefined' && AL.currentCtx && AL.currentCtx.audioCtx.state === 'suspended')
          AL.currentCtx.audioCtx.resume();
      } catch (e) {}
    }, {passive: true});
  });
})();
