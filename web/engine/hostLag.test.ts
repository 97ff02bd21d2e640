import { MessageLag } from './hostLag';

describe('MessageLag', () => {
  it.each<[string, [number, number][], number, number]>([
    ['nothing heard', [], 1000, 0],
    ['the longest recent wait', [[1000, 1004], [1500, 4300], [4400, 4402]], 4500, 2800],
    ['a wait of 3 s ago is forgotten', [[1000, 1004], [1500, 4300], [4400, 4402]], 7400, 2],
  ])('%s', (_name, messages, now, lag) => {
    const recorded = new MessageLag();
    for (const [sentAt, at] of messages) recorded.note(sentAt, at);
    expect(recorded.recentMs(now)).toBe(lag);
  });
});
