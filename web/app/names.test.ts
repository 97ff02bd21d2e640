import { sortByName } from './names';

describe('sortByName', () => {
  it('orders Han names by pinyin and keeps equal names in their order', () => {
    const names = [{ name: '张三' }, { name: '李四' }, { name: '王五' }, { name: 'amy' }, { name: '李四', tag: 2 }];
    expect(sortByName(names).map((p) => p.name)).toEqual(['李四', '李四', '王五', '张三', 'amy']);
    expect(sortByName(names)[1]).toEqual({ name: '李四', tag: 2 });
  });

  it('orders numbers inside names by value', () => {
    expect(sortByName([{ name: '学员10' }, { name: '学员9' }]).map((p) => p.name)).toEqual(['学员9', '学员10']);
  });
});
