'use strict';
// The web board: draws the board the server sends, first by reading it, then from the live
// channel whenever it changes, and answers "订单在哪里" by highlighting the bins found.

const key = new URLSearchParams(location.search).get('key') || '';
const withKey = (path, extra) => {
  const p = new URLSearchParams(extra || {});
  if (key) p.set('key', key);
  const q = p.toString();
  return q ? path + '?' + q : path;
};
let hits = [];

function tileFor(code) {
  let tile = document.getElementById('tile-' + code);
  if (!tile) {
    tile = document.createElement('div');
    tile.id = 'tile-' + code;
    tile.className = 'tile';
    tile.innerHTML = '<span class="code"></span><span class="line orders"></span><span class="line ship"></span>';
    tile.querySelector('.code').textContent = code;
    const zone = document.querySelector('#zone-' + code.charAt(0) + ' .tiles');
    if (zone) zone.appendChild(tile);
  }
  return tile;
}

function drawBin(bin) {
  const tile = tileFor(bin.code);
  const orders = bin.orders + '单';
  const changed = tile.style.backgroundColor !== bin.colour ||
    tile.querySelector('.orders').textContent !== orders || tile.querySelector('.ship').textContent !== bin.ship;
  tile.style.backgroundColor = bin.colour;
  tile.classList.toggle('light', bin.word === '绿色');
  tile.classList.toggle('dark', bin.word !== '绿色');
  tile.classList.toggle('black', bin.word === '黑色');
  tile.classList.toggle('hit', hits.includes(bin.code));
  tile.querySelector('.orders').textContent = orders;
  tile.querySelector('.ship').textContent = bin.ship;
  tile.title = bin.code + ' ' + bin.word;
  // What the browser really drew, and when this bin last changed (ms since 1970).
  tile.dataset.colour = getComputedStyle(tile).backgroundColor;
  if (changed) tile.dataset.changedAt = String(Date.now());
}

function draw(board) {
  board.bins.forEach(drawBin);
  document.getElementById('notice').textContent = board.notice || '';
  const u = board.usage;
  document.getElementById('usage').textContent =
    '总库位：' + u.capacity + '库位   已经用库位：' + u.used + '库位   使用率：' + u.rate + '%';
  const legend = document.getElementById('legend');
  if (!legend.children.length) {
    board.legend.forEach((e) => {
      const li = document.createElement('li');
      const swatch = document.createElement('span');
      swatch.className = 'swatch';
      swatch.style.backgroundColor = e.colour;
      li.appendChild(swatch);
      li.appendChild(document.createTextNode(e.word + '：' + e.meaning));
      legend.appendChild(li);
    });
  }
  document.body.dataset.updates = String(Number(document.body.dataset.updates || 0) + 1);
  tick();
}

function tick() {
  const now = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  document.getElementById('time').textContent = now.getFullYear() + '年' + (now.getMonth() + 1) + '月' +
    now.getDate() + '日 ' + pad(now.getHours()) + ':' + pad(now.getMinutes()) + ':' + pad(now.getSeconds());
}

function connect() {
  const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
  const socket = new WebSocket(scheme + location.host + withKey('/live'));
  const link = document.getElementById('link');
  socket.onopen = () => { link.textContent = ''; };
  socket.onmessage = (event) => draw(JSON.parse(event.data));
  socket.onclose = () => {
    link.textContent = '连接中断，正在重新连接…';
    setTimeout(connect, 2000);
  };
}

function showFound(answer) {
  hits = answer.bins;
  document.querySelectorAll('.tile').forEach((t) => t.classList.toggle('hit', hits.includes(t.id.slice(5))));
  const found = document.getElementById('found');
  found.textContent = '';
  if (!answer.orders.length) {
    found.textContent = '未找到订单“' + answer.query + '”。';
    return;
  }
  const table = document.createElement('table');
  const head = table.insertRow();
  ['订单号', '型号', '库位', '数量', '出货日期'].forEach((h) => {
    const th = document.createElement('th');
    th.textContent = h;
    head.appendChild(th);
  });
  answer.orders.forEach((o) => {
    const row = table.insertRow();
    [o.order, o.model, o.bin, String(o.quantity), o.ship].forEach((v) => { row.insertCell().textContent = v; });
  });
  found.appendChild(table);
  const first = document.getElementById('tile-' + hits[0]);
  if (first) first.scrollIntoView({ block: 'center' });
}

function search() {
  const q = document.getElementById('q').value.trim();
  if (!q) {
    showFound({ query: '', orders: [], bins: [] });
    document.getElementById('found').textContent = '';
    return;
  }
  fetch(withKey('/search', { q: q })).then((r) => r.json()).then(showFound);
}

document.getElementById('search').addEventListener('submit', (event) => {
  event.preventDefault();
  search();
});
// A link may carry the search: /?q=SO-1234 shows where that order is.
const asked = new URLSearchParams(location.search).get('q');
if (asked) {
  document.getElementById('q').value = asked;
  search();
}

fetch(withKey('/board')).then((r) => r.json()).then((board) => { draw(board); connect(); });
setInterval(tick, 1000);
