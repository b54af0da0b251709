// Runs in the installer page once Installer.Init has answered; the same script
// for both programs, so the figures compare the bridges, not the pages.
// Reports through Bench.Done.
(async () => {
  // Let the program settle first: its memory is measured at idle meanwhile.
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const w = window.wisp;
  const now = () => performance.now();
  const sequential = async (n) => {
    const t = now();
    for (let i = 0; i < n; i++) await w.call('Bench.Echo', i);
    return now() - t;
  };
  const burst = async (n) => {
    const t = now();
    const calls = [];
    for (let i = 0; i < n; i++) calls.push(w.call('Bench.Echo', i));
    await Promise.all(calls);
    return now() - t;
  };
  const fetchBig = async () => {
    const t = now();
    const body = await (await fetch('/big.bin')).arrayBuffer();
    return {ms: now() - t, bytes: body.byteLength};
  };
  const out = {};
  out.seq1k_ms = await sequential(1000);
  out.seq10k_ms = await sequential(10000);
  out.burst10k_ms = await burst(10000);
  const big = await fetchBig();
  out.fetch50mb_ms = big.ms;
  out.fetch_bytes = big.bytes;
  await w.call('Bench.Done', JSON.stringify(out));
})();
