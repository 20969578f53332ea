// The PC's speaker through WebAudio (included in pigmento.js after
// page.js). The program tells each tone's start and end on its own clock
// (host/web/speaker_feed.h); the page plays them as square waves on the
// audio clock, tied to the program's clock once and kept so, a little
// ahead, so that tones keep the lengths and the distances the program gave
// them (a 1 ms key click, the buzz's 7 ms steps). The tie is made again
// when the program's clock falls behind (a hidden tab) or runs far ahead.
// Browsers let a page sound only after the user's first gesture: the audio
// starts there. The sound button's choice is kept with the page's other
// things (storage.js), where the browser allows it.
(function() {
  'use strict';
  var P = Module.pigmento;
  var button = document.getElementById('sound');
  var SOUND_KEY = 'pigmento.sound';
  var LEAD_S = 0.04, MAX_AHEAD_S = 1, VOLUME = 0.05;

  var muted = PigmentoStorage.get(SOUND_KEY) === 'off';
  var audio = null, output = null;
  var offset = null;   // audio time = program seconds + offset
  var playing = null;  // the oscillator of the tone whose end is not known yet

  function showChoice() {
    button.textContent = muted ? 'Sound off' : 'Sound on';
    button.setAttribute('aria-pressed', String(!muted));
  }
  function start() {
    if (audio !== null || muted) return;
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
    output = audio.createGain();
    output.gain.value = VOLUME;
    output.connect(audio.destination);
  }
  ['pointerdown', 'keydown', 'touchend'].forEach(function(name) {
    addEventListener(name, function() {
      start();
      if (audio !== null && audio.state === 'suspended') audio.resume();
    }, true);
  });

  function at(us) {
    var seconds = us / 1e6, now = audio.currentTime;
    if (offset === null || seconds + offset < now || seconds + offset > now + MAX_AHEAD_S) offset = now + LEAD_S - seconds;
    return seconds + offset;
  }
  function stopPlaying(when) {
    if (playing === null) return;
    playing.stop(Math.max(when, audio.currentTime));
    playing = null;
  }
  P.toneStart = function(hz, us) {
    if (audio === null || muted) return;
    var when = at(us);
    stopPlaying(when);
    var oscillator = audio.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = hz;
    oscillator.connect(output);
    oscillator.start(when);
    playing = oscillator;
  };
  P.toneEnd = function(us) {
    if (audio === null || playing === null) return;
    stopPlaying(us / 1e6 + offset);
  };

  button.addEventListener('click', function() {
    muted = !muted;
    PigmentoStorage.set(SOUND_KEY, muted ? 'off' : 'on');  // refused: this visit only
    if (muted && audio !== null) stopPlaying(audio.currentTime);
    start();
    showChoice();
  });
  showChoice();
})();
