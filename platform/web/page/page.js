// Keeps the page's files so that it opens without a network after the first visit. A worker
// needs a secure context (HTTPS, or this machine): elsewhere the page simply goes without.
'use strict';
if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('service-worker.js').catch(function (error) {
      console.log('Sweepgraph will not open offline: ' + error);
    });
  });
}
