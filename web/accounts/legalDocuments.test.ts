import { privacyPolicy, userAgreement, type LegalDocument } from './legalDocuments';

const shape = (doc: LegalDocument) => doc.sections.map((s) => [s.heading, s.paragraphs.length]);
const lastParagraph = (doc: LegalDocument) => doc.sections.at(-1)!.paragraphs.at(-1);

describe('legal documents', () => {
  it('the user agreement has its ten sections', () => {
    expect(userAgreement.title).toBe('用户协议');
    expect(shape(userAgreement)).toEqual([
      ['一、协议双方', 2], ['二、软件用途', 1], ['三、授权与账号', 3], ['四、学员信息与监护人同意', 2], ['五、排行榜与成绩对比', 2],
      ['六、使用规范', 2], ['七、知识产权', 1], ['八、服务变更与责任', 2], ['九、争议解决', 1], ['十、联系我们', 2],
    ]);
  });

  it('the privacy policy has its nine sections', () => {
    expect(privacyPolicy.title).toBe('隐私政策');
    expect(shape(privacyPolicy)).toEqual([
      ['一、我们收集哪些信息', 5], ['二、信息存在哪里', 3], ['三、我们怎么使用这些信息', 2], ['四、未成年人信息', 2], ['五、信息共享', 1],
      ['六、信息安全与保存期限', 2], ['七、您的权利', 1], ['八、政策更新', 1], ['九、联系我们', 3],
    ]);
  });

  it.each([userAgreement, privacyPolicy])('$title ends with its effective date', (doc) => {
    expect(lastParagraph(doc)).toBe('生效日期：2026 年 12 月 3 日');
  });
});
