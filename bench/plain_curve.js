// The plain pages' sweep (naive_canvas.html, plain_controls.html): a setInterval every 20 ms that
// steps the constant and redraws the whole graph, the same 36-point curve as the program's, on one
// canvas at the device's pixel ratio. It counts its frames in window.framesDrawn and hands each
// constant to window.onSweepTick, if the page has one.
'use strict';
(function () {
  const canvas = document.querySelector('canvas');
  const ratio = window.devicePixelRatio || 1;
  canvas.width = Math.ceil(280 * ratio);
  canvas.height = Math.ceil(200 * ratio);
  const g = canvas.getContext('2d');
  let c = 1.0;
  let up = false;
  window.framesDrawn = 0;

  function draw() {
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.clearRect(0, 0, 280, 200);
    g.fillStyle = '#fff';
    g.beginPath();
    g.roundRect(1.5, 1.5, 277, 197, 4);
    g.fill();
    g.beginPath();
    g.moveTo(10, 100);
    for (let i = 0; i < 36; ++i) {
      const x = -2 * Math.PI + 0.35 * i;
      g.lineTo(10 + (x + 2 * Math.PI) / (4 * Math.PI) * 260, 100 + 200 * (c / x * Math.tan(x)) / 7);
    }
    g.strokeStyle = 'rgb(128, 128, 128)';
    g.lineWidth = 4;
    g.lineCap = 'round';
    g.lineJoin = 'miter';
    g.stroke();
    g.beginPath();
    g.roundRect(1.5, 1.5, 277, 197, 4);
    g.strokeStyle = '#000';
    g.lineWidth = 3;
    g.stroke();
    ++window.framesDrawn;
  }

  draw();
  setInterval(function () {
    c += up ? 0.005 : -0.005;
    if (c > 2) up = false;
    else if (c < -2) up = true;
    draw();
    if (window.onSweepTick)
      window.onSweepTick(c);
  }, 20);
})();
