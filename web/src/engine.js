// The engine in its Web Worker, spoken to in UCI: send() posts lines,
// every line it writes goes to the listeners, and search() runs one "go"
// to its bestmove. Each "go" is answered by exactly one bestmove, in order,
// so the searches under way are a queue; a cancelled one still takes its
// bestmove off the queue, but nobody acts on it.
export class Engine {
  constructor(url) {
    this.worker = new Worker(url);
    this.listeners = new Set();
    this.searches = [];
    this.options = new Map();
    this.failed = null;
    this.worker.onmessage = (event) => this.receive(event.data);
    this.worker.onerror = (event) => {
      this.failed = event.message || 'the engine could not start';
      for (const listener of this.listeners) listener(`info string error: ${this.failed}`);
    };
  }

  receive(message) {
    if (message.out === undefined) {
      if (message.err !== undefined) console.warn('engine:', message.err);
      return;
    }
    const line = message.out;
    const option = /^option name (.+?) type (\w+)(?: default (\S+))?(?: min (-?\d+))?(?: max (-?\d+))?/.exec(line);
    if (option) this.options.set(option[1], { type: option[2], default: option[3], min: +option[4], max: +option[5] });
    if (line.startsWith('bestmove')) {
      const search = this.searches.shift();
      if (search) search.finish(line);
    } else if (line.startsWith('info') && this.searches.length > 0) {
      const search = this.searches[0];
      if (!search.cancelled && search.onInfo) search.onInfo(line);
    }
    for (const listener of this.listeners) listener(line);
  }

  send(text) {
    this.worker.postMessage(text);
  }

  // Resolves with the first line that `test` accepts, after sending `text`.
  request(text, test) {
    return new Promise((resolve) => {
      const listener = (line) => {
        if (!test(line)) return;
        this.listeners.delete(listener);
        resolve(line);
      };
      this.listeners.add(listener);
      if (text) this.send(text);
    });
  }

  async start() {
    await this.request('uci', (line) => line === 'uciok');
    await this.ready();
  }

  ready() {
    return this.request('isready', (line) => line === 'readyok');
  }

  // Runs "go ..." on the position set before; resolves with the bestmove
  // line, or null when cancelled.
  search(goLine, onInfo) {
    let search;
    const done = new Promise((resolve) => {
      search = {
        onInfo,
        cancelled: false,
        finish: (line) => resolve(search.cancelled ? null : line),
      };
    });
    this.searches.push(search);
    this.send(goLine);
    return { done, cancel: () => this.cancel(search) };
  }

  cancel(search) {
    if (search.cancelled || !this.searches.includes(search)) return;
    search.cancelled = true;
    this.send('stop');
  }

  cancelAll() {
    for (const search of this.searches) this.cancel(search);
  }

  get busy() {
    return this.searches.length > 0;
  }

  terminate() {
    this.worker.terminate();
  }
}

// An info line's fields: depth, multipv, score {cp|mate}, wdl [W, D, L]
// (UCI_ShowWDL), nodes, nps, time and the pv's moves.
export function parseInfo(line) {
  const words = line.split(/\s+/);
  const info = { multipv: 1 };
  for (let i = 1; i < words.length; i++) {
    const w = words[i];
    if (w === 'depth' || w === 'seldepth' || w === 'multipv' || w === 'nodes' || w === 'nps' || w === 'time')
      info[w] = +words[++i];
    else if (w === 'score') {
      const kind = words[++i];
      info.score = { [kind]: +words[++i] };
      if (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound') info.bound = words[++i];
    } else if (w === 'wdl') {
      info.wdl = [+words[i + 1], +words[i + 2], +words[i + 3]];
      i += 3;
    } else if (w === 'pv') {
      info.pv = words.slice(i + 1);
      break;
    } else if (w === 'string') break;
  }
  return info;
}
