// Resident memory of the program's web process round after round, in the real
// desktop window under Xvfb with software rendering: one program run, 20
// rounds of each 3-D game one game after another (free practice, a Space
// press a beat for six beats, ended and saved from the pause dialog, back at
// home), the memory read at home after each round. A centre plays dozens of
// rounds a day without closing the program. Each reading waits at home for the
// page's next collection and for the pages it frees to go back: the save and
// the result view leave garbage that the collection frees anyway (20–40 MiB,
// gone 5–25 s later), which would otherwise decide where a reading falls.
// Goal: after round 20 of any game at most 10 MB above after round 2.
//
//   TEMPOVIA_BINARY=$PWD/build/tempovia LIBGL_ALWAYS_SOFTWARE=1 \
//     xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- node bench/roundMemory.mjs
// ROUNDS=n plays n rounds of each game; GAMES=drum,football only those games.
// Each game's round 2 and last round are also split by kind of mapping, to
// show which heap a climb lies in.
import { flatGame, playRoundHomeToHome, sceneGames, settledResidentMb, webResidentMb } from '../e2e/lib/roundMemory.js';
import { webProcesses } from '../e2e/lib/processTree.js';
import { withSoftwareWindow } from './softwareWindow.mjs';
import { addKinds, kindChangeLines, residentByKind, signedMb as signed } from './webMappings.mjs';

const ROUNDS = Number(process.env.ROUNDS ?? 20);
const GOAL_MB = 10;
const allGames = [...sceneGames, flatGame];
const games = process.env.GAMES ? allGames.filter((g) => process.env.GAMES.split(',').includes(g.name)) : sceneGames;

const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;
// One reading swings by 10-20 MiB from run to run, more than the goal: the
// climb between the means of five rounds after the first and the last five
// says more about a trend than two single readings.
const trend = (after) =>
  after.length >= 10 ? `; mean of the last 5 - mean of rounds 2-6: ${signed(mean(after.slice(-5)) - mean(after.slice(1, 6)))} MiB` : '';

await withSoftwareWindow(async (app, driver) => {
  const start = await settledResidentMb(app, driver.pid);
  console.log(`web process resident memory at home before any round: ${start.toFixed(0)} MiB`);
  const results = [];
  for (const game of games) {
    const after = [];
    const kinds = [];
    for (let round = 1; round <= ROUNDS; round += 1) {
      await playRoundHomeToHome(app, game);
      const home = webResidentMb(driver.pid);
      after.push(await settledResidentMb(app, driver.pid));
      kinds.push(addKinds(webProcesses(driver.pid).map((web) => residentByKind(web.pid))));
      console.log(`  ${game.name.padEnd(11)} round ${String(round).padStart(2)}: ${after.at(-1).toFixed(0)} MiB (${home.toFixed(0)} on coming home)`);
    }
    results.push({ game: game.name, after, kinds });
  }
  console.log(`\nresident memory of the web process after rounds 1, 2 and ${ROUNDS} of each game (one run, software rendering)`);
  for (const { game, after, kinds } of results) {
    const growth = after.at(-1) - after[Math.min(1, after.length - 1)];
    const verdict = growth <= GOAL_MB ? 'meets' : 'misses';
    console.log(`  ${game.padEnd(11)} ${after[0].toFixed(0).padStart(5)} ${after[Math.min(1, after.length - 1)].toFixed(0).padStart(5)} ${after.at(-1).toFixed(0).padStart(5)} MiB   round ${ROUNDS} - round 2: ${signed(growth)} MiB (${verdict} the goal of at most +${GOAL_MB})${trend(after)}`);
    if (kinds.length >= 2) console.log([`    by kind of mapping, round 2 and round ${ROUNDS} (MiB)`, ...kindChangeLines(kinds[1], kinds.at(-1))].join('\n'));
  }
});
